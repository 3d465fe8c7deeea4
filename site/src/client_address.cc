/*
 * Turns a socket address into the text, port and counting key of a client, and counts connections
 * under such keys. describeAddress reduces an IPv4 address mapped into IPv6 to plain IPv4, so a
 * client has the same key whichever way it connects. AddressSlots relies on one give for each take
 * that returned true.
 */
#include "site/src/client_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace olvane::site {

namespace {

std::string ipv4Text(const in_addr& address) {
  // Zeroed, so that a failed conversion yields an empty string.
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

std::string ipv6Text(const in6_addr& address) {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &address, text, sizeof text);
  return text;
}

}  // namespace

bool isLoopback(const std::string& address) {
  return address == "localhost" || address == "::1" || address.starts_with("127.");
}

// Any other address family leaves the text and key empty and the port 0.
ClientAddress describeAddress(const sockaddr_storage& address) {
  ClientAddress client;
  if (address.ss_family == AF_INET) {
    const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
    client.text = ipv4Text(ipv4.sin_addr);
    client.port = ntohs(ipv4.sin_port);
    client.key = client.text;
  } else if (address.ss_family == AF_INET6) {
    const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(address);
    client.port = ntohs(ipv6.sin6_port);
    if (IN6_IS_ADDR_V4MAPPED(&ipv6.sin6_addr)) {
      in_addr ipv4{};
      // A mapped address holds its IPv4 part in the last 4 of its 16 bytes, already in network
      // order.
      std::memcpy(&ipv4, ipv6.sin6_addr.s6_addr + 12, sizeof ipv4);
      client.text = ipv4Text(ipv4);
      client.key = client.text;
    } else {
      client.text = ipv6Text(ipv6.sin6_addr);
      in6_addr network = ipv6.sin6_addr;
      // Clears the low 64 bits, which a machine can vary within its network.
      std::memset(network.s6_addr + 8, 0, 8);
      client.key = ipv6Text(network) + "/64";
    }
  }
  return client;
}

// With perAddress_ at 2, a third take returns false and leaves the count at 2.
bool AddressSlots::take(const std::string& key) {
  size_t& held = held_[key];
  if (held >= perAddress_) return false;
  ++held;
  return true;
}

void AddressSlots::give(const std::string& key) {
  auto found = held_.find(key);
  if (found == held_.end()) return;
  // Dropping a key at zero keeps the map to clients that hold a connection.
  if (--found->second == 0) held_.erase(found);
}

}  // namespace olvane::site

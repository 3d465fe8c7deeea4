// Who is on the other end of a connection, and how many connections each client holds,
// so that one client cannot take every connection the site can hold.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <string>
#include <unordered_map>

namespace olvane::site {

struct ClientAddress {
  // As the log shows it: "203.0.113.7", "2001:db8::1" (an IPv4 client reaching an
  // IPv6 socket shows as IPv4).
  std::string text;
  int port = 0;
  // What its connections count under: the address itself, or for IPv6 its /64
  // network, since one machine commonly holds a whole one.
  std::string key;
};

ClientAddress describeAddress(const sockaddr_storage& address);

// The machine itself: plain HTTP is only for it, and only a proxy on it is trusted
// to name the client.
bool isLoopback(const std::string& address);

// Connections held per key, up to a fixed number each. Used by one thread only.
class AddressSlots {
 public:
  explicit AddressSlots(size_t perAddress) : perAddress_(perAddress) {}

  // Counts one more connection for `key` unless it already holds its share.
  bool take(const std::string& key);
  void give(const std::string& key);

 private:
  size_t perAddress_;
  std::unordered_map<std::string, size_t> held_;
};

}  // namespace olvane::site

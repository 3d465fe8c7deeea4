/*
 * Checks how a raw socket address becomes the text, key and port of a client, and how slots are
 * counted per key. socketAddress builds the input that describeAddress reads, and a table compares
 * the result field by field. AddressSlots is tested apart, with plain strings as keys.
 */
#include "site/src/client_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>

namespace olvane::site {
namespace {

sockaddr_storage socketAddress(const std::string& text, int port) {
  sockaddr_storage address{};
  if (text.find(':') == std::string::npos) {
    auto& ipv4 = reinterpret_cast<sockaddr_in&>(address);
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, text.c_str(), &ipv4.sin_addr);
  } else {
    auto& ipv6 = reinterpret_cast<sockaddr_in6&>(address);
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET6, text.c_str(), &ipv6.sin6_addr);
  }
  return address;
}

TEST(ClientAddresses, IPv6ClientsCountByTheirNetworkAndMappedIPv4AsIPv4) {
  struct Case {
    std::string address, text, key;
  };
  const Case cases[] = {
      {"203.0.113.7", "203.0.113.7", "203.0.113.7"},
      {"::ffff:203.0.113.7", "203.0.113.7", "203.0.113.7"},
      {"2001:db8:1:2::1", "2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::1", "2001:db8:1:3::/64"},
  };
  for (const auto& c : cases) {
    auto client = describeAddress(socketAddress(c.address, 4321));
    EXPECT_EQ(client.text, c.text);
    EXPECT_EQ(client.key, c.key);
    EXPECT_EQ(client.port, 4321);
  }
}

TEST(ClientAddresses, EachAddressHoldsItsShareAndGetsItBack) {
  AddressSlots slots(2);
  EXPECT_TRUE(slots.take("a"));
  EXPECT_TRUE(slots.take("a"));
  EXPECT_FALSE(slots.take("a"));
  EXPECT_TRUE(slots.take("b"));
  // Giving back one of the two slots of "a" makes room for one more take, not two.
  slots.give("a");
  EXPECT_TRUE(slots.take("a"));
  EXPECT_FALSE(slots.take("a"));
}

}  // namespace
}  // namespace olvane::site

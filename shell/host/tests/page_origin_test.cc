/*
 * Checks how an address is recognised as the page's own and split into its path, and how the
 * origin of any address is worked out for messages. Both ignore case in scheme and host, but the
 * first accepts one origin only, while the second also reports foreign ones.
 */
#include "shell/host/core/page_origin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace olvane::host {
namespace {

TEST(PageOrigin, OnlyAddressesUnderThePrivateOriginAreOurs) {
  struct Case {
    const char* address;
    std::optional<std::string> path;  // nothing: not one of ours
  };
  // The bare origin gives the path "/", but a query or fragment directly after it is returned as
  // it stands, with no slash added. A port or an @ after the host makes it another origin.
  const Case cases[] = {
      {"olvane://app/index.html", "/index.html"},
      {"olvane://app/index.html#test", "/index.html#test"},
      {"olvane://app", "/"},
      {"olvane://app/", "/"},
      {"olvane://app?x", "?x"},
      {"olvane://app#x", "#x"},
      {"OLVANE://App/fonds/3.mp4", "/fonds/3.mp4"},
      {"olvane://app.evil/index.html", std::nullopt},
      {"olvane://application/", std::nullopt},
      {"olvane://ap", std::nullopt},
      {"olvane://app:80/", std::nullopt},
      {"olvane://app@evil/", std::nullopt},
      {"olvane:app/index.html", std::nullopt},
      {"https://app/index.html", std::nullopt},
      {"blob:olvane://app/1234", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPageAddress(c.address), c.path.has_value()) << c.address;
    const auto path = pagePathOf(c.address);
    // The path is copied into a string so that both optionals have the same type, including when
    // there is none.
    EXPECT_EQ(path ? std::optional<std::string>(*path) : std::nullopt, c.path) << c.address;
  }
  EXPECT_TRUE(underOrigin("https://olvane.example", "https://olvane.example/profil"));
  // An empty origin is a prefix of every text, so it has to be refused explicitly.
  EXPECT_FALSE(underOrigin("", "olvane://app/"));
  EXPECT_EQ(pageAddressPattern(), "olvane://app/*");
}

TEST(PageOrigin, OriginOfAnAddressForMessages) {
  struct Case {
    const char* address;
    const char* origin;
  };
  // Scheme and host come back in lower case and a port is kept. Addresses without a host give an
  // empty origin.
  const Case cases[] = {
      {"olvane://app/index.html#test", "olvane://app"},
      {"olvane://app", "olvane://app"},
      {"OLVANE://App/x", "olvane://app"},
      {"olvane://app.evil/index.html", "olvane://app.evil"},
      {"https://example.org:8443/a?b", "https://example.org:8443"},
      {"about:blank", ""},
      {"data:text/html,x", ""},
      {"olvane:///index.html", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(originOf(c.address), c.origin) << c.address;
}

}  // namespace
}  // namespace olvane::host

/*
 * Checks the cross-origin answers that decideCors gives for a list of allowed origins. Its third
 * argument tells a preflight from an ordinary request, and the two differ for a stranger: an
 * ordinary request is let through without an allow header, while a preflight is refused outright.
 * headerOf returns "" for an absent header, so an expected "" means that no such header was sent.
 */
#include "site/src/cors.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "site/tests/headers.h"

namespace olvane::site {
namespace {

TEST(Cors, OnlyListedOriginsAreEchoedNeverAWildcard) {
  auto allowed = defaultOrigins();
  struct Case {
    std::string origin;
    std::string echoed;
  };
  const Case cases[] = {
      {"olvane://app", "olvane://app"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.0.0.1:8081", ""},
      {"http://localhost:8080", ""},
      {"https://evil.example", ""},
      {"olvane://app.evil", ""},
      {"null", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto answer = decideCors(allowed, c.origin, false, "", "");
    EXPECT_FALSE(answer.refused) << c.origin;
    EXPECT_EQ(headerOf(answer.headers, "Access-Control-Allow-Origin"), c.echoed) << c.origin;
  }
}

TEST(Cors, APreflightForEachMethodOfTheApiIsAnsweredForAllowedOrigins) {
  // DELETE signs out, PUT uploads a saved game.
  for (std::string origin : defaultOrigins()) {
    for (std::string method : {"GET", "POST", "PUT", "DELETE"}) {
      // The request spells "authorization" in lower case and still passes, and the answer carries
      // the site's own spelling of the list.
      auto answer =
          decideCors(defaultOrigins(), origin, true, method, "authorization, Content-Type");
      EXPECT_FALSE(answer.refused) << origin << " " << method;
      EXPECT_EQ(headerOf(answer.headers, "Access-Control-Allow-Origin"), origin);
      EXPECT_EQ(headerOf(answer.headers, "Access-Control-Allow-Headers"),
                "Authorization, Content-Type");
      EXPECT_EQ(headerOf(answer.headers, "Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE");
      EXPECT_EQ(headerOf(answer.headers, "Vary"), "Origin");
    }
  }
}

TEST(Cors, PreflightsFromOtherOriginsOrForOtherMethodsAndHeadersAreRefused) {
  struct Case {
    std::string origin, method, headers;
  };
  // Header names ignore case but methods do not, so "put" is refused. One unlisted header,
  // x-custom, refuses the whole preflight even beside a listed one, and so does an empty method.
  const Case cases[] = {
      {"https://evil.example", "POST", "authorization"},
      {"https://evil.example", "PUT", "authorization, content-type"},
      {"http://127.0.0.1:8081", "PUT", "authorization"},
      {"olvane://app", "PATCH", "authorization"},
      {"olvane://app", "put", "authorization"},
      {"olvane://app", "POST", "authorization, x-custom"},
      {"olvane://app", "", ""},
  };
  for (const auto& c : cases) {
    auto answer = decideCors(defaultOrigins(), c.origin, true, c.method, c.headers);
    EXPECT_TRUE(answer.refused) << c.origin << " " << c.method << " " << c.headers;
    EXPECT_EQ(headerOf(answer.headers, "Access-Control-Allow-Origin"), "");
  }
}

TEST(Cors, AConfiguredListReplacesTheDefaults) {
  std::vector<std::string> allowed = {"https://olvane.example"};
  EXPECT_EQ(headerOf(decideCors(allowed, "https://olvane.example", false, "", "").headers,
                     "Access-Control-Allow-Origin"),
            "https://olvane.example");
  EXPECT_EQ(headerOf(decideCors(allowed, "olvane://app", false, "", "").headers,
                     "Access-Control-Allow-Origin"),
            "");
}

}  // namespace
}  // namespace olvane::site

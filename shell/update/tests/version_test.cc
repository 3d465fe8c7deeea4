/*
 * Checks how version texts are parsed, ordered and written back. The tests parse with
 * parseVersion(), whose failures carry a reason, and pass the results to compareVersions(), where
 * the sign of the answer gives the order. sameVersion() is stricter, as it also looks at the build
 * part.
 */
#include "shell/update/version.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace olvane::update {
namespace {

struct OfferCase {
  const char* manifest;
  bool offered;
};

// Against the running 0.4.1: only a strictly newer release is offered.
TEST(VersionOrder, OffersOnlyWhatIsNewerThanTheRunningVersion) {
  // Numbers compare as numbers, so 0.4.10 is newer than 0.4.1. A pre-release ranks below its own
  // release, but 0.5.0-beta is still above 0.4.1.
  const OfferCase cases[] = {
      {"v0.5.0", true},   {"0.5.0", true},       {"0.4.2", true},         {"1.0.0", true},
      {"0.4.10", true},   {"0.5.0-beta", true},  {"0.4.1", false},        {"v0.4.1", false},
      {"vv0.4.1", false}, {"0.4.1-beta", false}, {"0.4.1+build7", false}, {"0.4.0", false},
      {"0.3.99", false},  {"0.0.1", false},
  };
  auto current = *parseVersion("0.4.1");
  for (const auto& [manifest, offered] : cases) {
    // The prefix has to go first, since parseVersion() itself refuses "v1.2.3".
    auto version = parseVersion(withoutVPrefix(manifest));
    ASSERT_TRUE(version) << manifest;
    EXPECT_EQ(compareVersions(*version, current) > 0, offered) << manifest;
  }
}

// The pre-release order of semantic versioning, lowest first.
TEST(VersionOrder, RanksPreReleasesBelowTheirReleaseInSemverOrder) {
  const char* ascending[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                             "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0"};
  // The eight texts give seven neighbouring pairs, each compared in both directions. The pair
  // beta.2 and beta.11 would fail if numeric parts were compared as text.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = *parseVersion(ascending[i]);
    auto higher = *parseVersion(ascending[i + 1]);
    EXPECT_TRUE(compareVersions(lower, higher) < 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_TRUE(compareVersions(higher, lower) > 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // The build part does not affect the order, yet it keeps two versions from being the same.
  EXPECT_TRUE(compareVersions(*parseVersion("1.0.0+a"), *parseVersion("1.0.0+b")) == 0);
  EXPECT_FALSE(sameVersion(*parseVersion("1.0.0+a"), *parseVersion("1.0.0+b")));
}

TEST(VersionText, RefusesWhatIsNotASemanticVersionAndSaysWhy) {
  // The number with twenty nines does not fit in 64 bits and must be refused, not wrapped round.
  // "-1.2.3" fails for its count of numbers, not for a bad one.
  const std::pair<const char*, const char*> cases[] = {
      {"", kNotThreeNumbers},
      {"1", kNotThreeNumbers},
      {"1.2", kNotThreeNumbers},
      {"1.2.3.4", kNotThreeNumbers},
      {"01.2.3", kBadNumber},
      {"1.02.3", kBadNumber},
      {"1.2.03", kBadNumber},
      {"a.b.c", kBadNumber},
      {" 1.2.3", kBadNumber},
      {"v1.2.3", kBadNumber},
      {"99999999999999999999.0.0", kBadNumber},
      {"1.2.3-", kBadPreRelease},
      {"1.2.3-01", kBadPreRelease},
      {"1.2.3-a..b", kBadPreRelease},
      {"1.2.3-a_b", kBadPreRelease},
      {"1.2.3 ", kBadNumber},
      {"-1.2.3", kNotThreeNumbers},
      {"1.2.3+", kBadBuild},
  };
  for (const auto& [text, why] : cases) {
    auto version = parseVersion(text);
    ASSERT_FALSE(version) << '"' << text << '"';
    EXPECT_EQ(version.error(), why) << '"' << text << '"';
  }
}

TEST(VersionText, ReadsAndWritesBackEveryPart) {
  auto version = parseVersion("10.20.30-rc.1.x-y+exp.sha.5114f85");
  ASSERT_TRUE(version);
  EXPECT_EQ(std::tie(version->major, version->minor, version->patch),
            std::make_tuple(10u, 20u, 30u));
  // Only the first hyphen starts the pre-release; the one in "x-y" belongs to its part.
  EXPECT_EQ(version->preRelease, (std::vector<std::string>{"rc", "1", "x-y"}));
  EXPECT_EQ(version->build, "exp.sha.5114f85");
  EXPECT_EQ(version->text(), "10.20.30-rc.1.x-y+exp.sha.5114f85");
  // Leading spaces and repeated "v" letters are both dropped.
  EXPECT_EQ(withoutVPrefix("  vv1.0.0"), "1.0.0");
}

}  // namespace
}  // namespace olvane::update

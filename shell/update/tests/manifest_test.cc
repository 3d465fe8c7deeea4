/*
 * Reads manifests written out in the tests against a fixed current version and a fixed list of
 * platform keys, and checks whether a release is offered, which package is chosen and what text a
 * faulty manifest fails with. Most tests go through `check`, whose result has two levels: a
 * failure when the manifest cannot be used, and inside a success either an update or none. The
 * dates are also tested directly through canonicalRfc3339.
 */
#include "shell/update/manifest.h"

#include <gtest/gtest.h>

#include "shell/update/rfc3339.h"

namespace olvane::update {
namespace {

// In order of preference: the package kind first, then the bare platform.
const std::vector<std::string> kKeys = {"linux-x86_64-zip", "linux-x86_64"};
// Read without a check, so this text must be a valid version.
const Version kCurrent = *parseVersion("0.4.1");

Result<std::optional<FoundUpdate>> check(const std::string& body) {
  return findUpdate(body, kCurrent, kKeys);
}

TEST(ManifestCheck, OffersANewerReleaseWithItsDescriptor) {
  // The "v" and the zeros of ".500" are there to be removed, while the offset of +01:00 must stay.
  auto result = check(R"({"version":"v0.5.0","notes":"Des duels plus vifs.",
    "pub_date":"2026-12-13T10:00:00.500+01:00","url":"https://x.test/p.zip","signature":"c2ln"})");
  ASSERT_TRUE(result) << result.error();
  ASSERT_TRUE(*result);
  const auto& update = **result;
  EXPECT_EQ(update.package.url, "https://x.test/p.zip");
  EXPECT_EQ(update.package.signature, "c2ln");
  auto descriptor = describe(update);
  EXPECT_EQ(descriptor["version"], "0.5.0");
  EXPECT_EQ(descriptor["currentVersion"], "0.4.1");
  EXPECT_EQ(descriptor["date"], "2026-12-13T10:00:00.5+01:00");
  EXPECT_EQ(descriptor["body"], "Des duels plus vifs.");
  // rawJson keeps the version as the manifest wrote it, with its "v", while the `version` field
  // above is the cleaned one.
  EXPECT_EQ(descriptor["rawJson"]["version"], "v0.5.0");
}

TEST(ManifestCheck, GivesNoneForTheSameOrAnOlderRelease) {
  // By semantic versioning 0.4.1-beta comes before 0.4.1, so it is older than the current version.
  // The manifest has no entry for this platform, which would be a failure for a newer release;
  // here it must not be one.
  for (const char* version : {"0.4.1", "v0.4.1", "0.4.1-beta", "0.4.0"}) {
    auto result = check(std::string(R"({"version":")") + version +
                        R"(","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})");
    ASSERT_TRUE(result) << version << ": " << result.error();
    EXPECT_FALSE(*result) << version;
  }
}

TEST(ManifestCheck, LeavesDateAndNotesNullWhenAbsentAndReadsTheVersionUnderName) {
  auto result = check(R"({"name":"0.5.0","url":"https://x.test/p","signature":"s"})");
  // The error is read just when there is one: a success without an update also fails this line,
  // but has no error to print.
  ASSERT_TRUE(result && *result) << (result ? "" : result.error());
  auto descriptor = describe(**result);
  EXPECT_TRUE(descriptor["date"].is_null());
  EXPECT_TRUE(descriptor["body"].is_null());
}

TEST(ManifestPlatforms, ConsultsOnlyPlatformsWhenBothArePresent) {
  // Both places hold a full package, so a wrong choice shows in the address and in the signature.
  auto result = check(R"({"version":"0.5.0","url":"https://top.test/p","signature":"top",
    "platforms":{"linux-x86_64":{"url":"https://entry.test/p","signature":"entry"}}})");
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->package.url, "https://entry.test/p");
  EXPECT_EQ((*result)->package.signature, "entry");
}

TEST(ManifestPlatforms, PrefersThePackageKindKeyThenTheBarePlatform) {
  // The bare platform is written first in the manifest and must still lose: the order of the keys
  // asked for decides, not that of the entries.
  auto result = check(R"({"version":"0.5.0","platforms":{
    "linux-x86_64":{"url":"https://bare.test","signature":"b"},
    "linux-x86_64-zip":{"url":"https://zip.test","signature":"z"}}})");
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->package.url, "https://zip.test");
}

TEST(ManifestPlatforms, FailsNamingTheKeysWhenNoneIsPresent) {
  // The complete package at the top level is no fallback once `platforms` is there. The "-deb"
  // entry shares its beginning with both keys but equals neither, so it does not count as a match.
  auto result = check(R"({"version":"0.5.0","url":"https://top.test/p","signature":"s",
    "platforms":{"windows-x86_64":{"url":"https://w.test","signature":"w"},
                 "linux-x86_64-deb":{"url":"https://d.test","signature":"d"}}})");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "None of the fallback platforms `linux-x86_64-zip`, `linux-x86_64` were found in the "
            "response `platforms` object");
}

// A manifest with one fault, and the whole text it must fail with.
struct FailureCase {
  const char* manifest;
  const char* text;
};

TEST(ManifestReading, FailsWithTheFieldsOwnText) {
  // A field missing inside a platform's entry gives the same text as one missing at the top level.
  // A bad version or date names the field first and then gives the parser's own reason, so
  // rewording those parsers' failures changes the texts expected here.
  const FailureCase cases[] = {
      {R"({"version":"0.5.0","signature":"s"})",
       "the `url` field was not set on the updater response"},
      {R"({"version":"0.5.0","url":"https://x.test"})",
       "the `signature` field was not set on the updater response"},
      {R"({"version":"0.5.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
       "the `url` field was not set on the updater response"},
      {R"({"version":"0.5.0","platforms":{"linux-x86_64":{"url":"u"}}})",
       "the `signature` field was not set on the updater response"},
      {R"({"url":"u","signature":"s"})", "the `version` field was not set on the updater response"},
      {R"({"version":"cinq","url":"u","signature":"s"})",
       "invalid value for `version`: cinq is not a semantic version: a version is written "
       "major.minor.patch"},
      {R"({"version":5,"url":"u","signature":"s"})",
       "invalid type for `version`: expected a string"},
      {R"({"version":"0.5.0","url":"u","signature":"s","pub_date":"2026-13-01T00:00:00Z"})",
       "invalid value for `pub_date`: the month is out of range"},
      {R"({"version":"0.5.0","url":"u","signature":"s","pub_date":"13 décembre 2026"})",
       "invalid value for `pub_date`: the date is not written as YYYY-MM-DD"},
      {R"({"version":"0.5.0","url":"u","signature":"s","notes":["a"]})",
       "invalid type for `notes`: expected a string"},
      {R"({"version":"0.5.0","platforms":["linux-x86_64"]})",
       "invalid type for `platforms`: expected an object"},
      {R"(["0.5.0"])", "the updater response is not a JSON object"},
      {R"({"version":)", "the updater response is not valid JSON"},
  };
  for (const auto& [manifest, text] : cases) {
    auto result = check(manifest);
    ASSERT_FALSE(result) << manifest;
    EXPECT_EQ(result.error(), text) << manifest;
  }
}

// A malformed date fails even when the release would not be offered: the
// manifest is read whole before anything is decided.
TEST(ManifestReading, ReadsTheWholeManifestBeforeComparingVersions) {
  // The version equals the current one, so comparing first would have ended in a success with no
  // update and left the date unread.
  auto result = check(R"({"version":"0.4.1","url":"u","signature":"s","pub_date":"hier"})");
  EXPECT_FALSE(result);
}

// A date as given, and the form it must come back in.
struct DateCase {
  const char* given;
  const char* canonical;  // nullptr when refused
};

TEST(PublicationDate, IsCheckedAndRewrittenInRfc3339) {
  // The accepted dates cover small letters, a space, a zero offset, zeros to drop, a leap day and
  // a leap second. The refused ones each break one rule: 2026 has no 29 February, the time or the
  // offset is missing, hour 24 is past 23, the point has no digits after it, "+0100" has a digit
  // where the colon belongs, and text follows the offset.
  const DateCase cases[] = {
      {"2026-12-13T14:05:09Z", "2026-12-13T14:05:09Z"},
      {"2026-12-13t14:05:09z", "2026-12-13T14:05:09Z"},
      {"2026-12-13 14:05:09+00:00", "2026-12-13T14:05:09Z"},
      {"2026-12-13T14:05:09.120000-05:30", "2026-12-13T14:05:09.12-05:30"},
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
      {"2026-02-29T00:00:00Z", nullptr},
      {"2026-12-13", nullptr},
      {"2026-12-13T14:05:09", nullptr},
      {"2026-12-13T24:00:00Z", nullptr},
      {"2026-12-13T14:05:09.Z", nullptr},
      {"2026-12-13T14:05:09+0100", nullptr},
      {"2026-12-13T14:05:09Z trailing", nullptr},
  };
  for (const auto& [given, canonical] : cases) {
    auto result = canonicalRfc3339(given);
    if (canonical) {
      ASSERT_TRUE(result) << given << ": " << result.error();
      EXPECT_EQ(*result, canonical);
    } else {
      EXPECT_FALSE(result) << given;
    }
  }
}

}  // namespace
}  // namespace olvane::update

// Semantic versions as releases are numbered: major.minor.patch, an optional
// pre-release after "-" and optional build data after "+". Manifests and
// signatures may write a leading "v", which is not part of the version.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace olvane::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> preRelease;  // dot-separated identifiers
  std::string build;                    // ignored when ordering

  std::string text() const;
};

// Removes leading white space and every leading "v".
std::string_view withoutVPrefix(std::string_view text);

// Why a text is not a semantic version.
inline constexpr const char* kNotThreeNumbers = "a version is written major.minor.patch";
inline constexpr const char* kBadNumber =
    "major, minor and patch are whole numbers written without a leading zero";
inline constexpr const char* kBadPreRelease =
    "the pre-release after \"-\" is not dot-separated letters, digits and hyphens, its "
    "numbers without a leading zero";
inline constexpr const char* kBadBuild =
    "the build data after \"+\" is not dot-separated letters, digits and hyphens";

// Parses a version written without prefix, or says why it is not a semantic version.
Result<Version> parseVersion(std::string_view text);

// Release order: numbers first, then a pre-release ranks below its release, and
// pre-release identifiers compare numerically when both are numbers, as text
// otherwise, a number below a word, and a shorter list below a longer one it
// starts. Build data never counts.
std::strong_ordering compareVersions(const Version& a, const Version& b);

// Same precedence and same build data.
bool sameVersion(const Version& a, const Version& b);

}  // namespace olvane::update

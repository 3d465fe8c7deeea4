// What the updater of one run works with: the release key and account site the
// program was built with, and its own version.
#pragma once

#include <functional>

#include "launch.h"
#include "shell/update/updater.h"

namespace olvane::host {

// Reads one environment variable; null when it is not set.
using Environment = std::function<const char*(const char*)>;

// Under --automation, the mode in which tests drive the program, the test
// variables below replace the build's settings, so a test can point the real
// program at a site, key and certificate authority it made on the spot. A
// player's run never reads them.
inline constexpr const char* kTestSiteVariable = "OLVANE_TEST_SITE_URL";
inline constexpr const char* kTestKeyVariable = "OLVANE_TEST_RELEASE_PUBLIC_KEY";
inline constexpr const char* kTestAuthorityVariable = "OLVANE_TEST_AUTHORITY";
// The running version as the updater compares it.
inline constexpr const char* kTestVersionVariable = "OLVANE_TEST_VERSION";
// How long a request may receive nothing, in milliseconds (a positive whole
// number), so a test sees a stalled download fail within seconds.
inline constexpr const char* kTestStallLimitVariable = "OLVANE_TEST_STALL_LIMIT_MS";

update::UpdaterSettings updaterSettings(const Launch& launch, const Environment& environment);

}  // namespace olvane::host

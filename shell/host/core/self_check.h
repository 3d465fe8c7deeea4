// Reads the page's console during a self-check run and tells when it is over and
// whether it passed. The page prints one line per check: "OK   " and a message
// when it holds, "FAIL " and the message when it does not.
#pragma once

#include <optional>
#include <string_view>

namespace olvane::host {

// How many checks the page runs, read from the page's rules by the build.
inline constexpr int kSelfCheckCount = OLVANE_SELF_CHECK_COUNT;
inline constexpr int kSelfCheckPassed = 0;
inline constexpr int kSelfCheckFailed = 1;
inline constexpr int kSelfCheckUnfinished = 2;
inline constexpr int kSelfCheckSeconds = 60;

struct SelfCheckTally {
  int passed = 0;
  int failed = 0;

  // Counts one console line; the exit code once every check has reported.
  std::optional<int> take(std::string_view line);
};

}  // namespace olvane::host

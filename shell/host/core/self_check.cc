/*
 * Counts verdict lines, skips other console output, and returns the exit code with the last
 * verdict.
 */
#include "self_check.h"

namespace olvane::host {

std::optional<int> SelfCheckTally::take(std::string_view line) {
  // Lines after the last verdict are ignored, so the code is returned once.
  if (passed + failed >= kSelfCheckCount) return std::nullopt;
  if (line.starts_with("OK   ")) {
    ++passed;
  } else if (line.starts_with("FAIL ")) {
    ++failed;
  } else {
    return std::nullopt;
  }
  if (passed + failed < kSelfCheckCount) return std::nullopt;
  return failed == 0 ? kSelfCheckPassed : kSelfCheckFailed;
}

}  // namespace olvane::host

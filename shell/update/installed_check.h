// Starts a freshly installed program in its self-check mode and waits for its
// verdict, so a release that cannot start is caught while the old one still runs.
#pragma once

#include <chrono>
#include <filesystem>

#include "common/result.h"

namespace olvane::update {

inline constexpr const char* kSelfCheckFlag = "--self-check";

// Done when `program --self-check` exits with code 0 within `limit`; a program
// still running then is stopped and counts as failed. A failure says which: the
// program could not be started (and the system's reason), it took too long, or
// how it ended.
Result<Done> runSelfCheck(const std::filesystem::path& program, std::chrono::milliseconds limit);

}  // namespace olvane::update

// Runs another program to its end and says how it ended: the updater's self-check
// of a new release, the site's backups with pg_dump.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace olvane {

// Done when the program (`arguments[0]`, looked up in PATH unless it holds a "/")
// exits with code 0. A failure names it as `what` ("the self-check", "pg_dump") and
// says which: it could not start (with the system's reason), it was still running
// after `limit` (it is stopped then), or how it ended.
Result<Done> runProgram(const std::vector<std::string>& arguments, std::string_view what,
                        std::optional<std::chrono::milliseconds> limit = std::nullopt);

}  // namespace olvane

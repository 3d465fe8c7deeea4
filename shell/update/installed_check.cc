/*
 * Runs the given program with the self-check flag and returns runProgram's verdict unchanged.
 */
#include "shell/update/installed_check.h"

#include "common/run_program.h"

namespace olvane::update {

Result<Done> runSelfCheck(const std::filesystem::path& program, std::chrono::milliseconds limit) {
  return runProgram({program.string(), kSelfCheckFlag}, "the self-check", limit);
}

}  // namespace olvane::update

/*
 * Starts a child process, waits for it and turns its wait status into Done or a failure text.
 * runProgram spawns the child and hands it to waitFor, which returns a status, an empty optional
 * once the deadline has passed, or a failure of waitpid itself. A child that outlives its limit is
 * killed and waited for again before the failure is returned.
 */
#include "common/run_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace olvane {

namespace {

std::string systemReason(int error) { return std::strerror(error); }

// Waits for the child until `deadline`, if any: its status, or nothing once the
// deadline passed.
Result<std::optional<int>> waitFor(pid_t child, std::string_view what,
                                   std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 at once while the child still runs; without a deadline the call blocks and
    // the loop repeats only after EINTR.
    pid_t done = waitpid(child, &status, deadline ? WNOHANG : 0);
    if (done == child) return std::optional(status);
    if (done < 0 && errno != EINTR) {
      return Failure{"cannot wait for " + std::string(what) + ": " + systemReason(errno)};
    }
    // The clock is read after waitpid, so a child found ended still gives its status even past the
    // deadline. With 50 ms sleeps, a limit of 120 ms is noticed at about 150 ms.
    if (deadline && std::chrono::steady_clock::now() >= *deadline) return std::optional<int>();
    if (deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

Result<Done> runProgram(const std::vector<std::string>& arguments, std::string_view what,
                        std::optional<std::chrono::milliseconds> limit) {
  // argv holds writable pointers into these copies, so `owned` must stay unchanged until the
  // spawn.
  std::vector<std::string> owned = arguments;
  std::vector<char*> argv;
  for (auto& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string& program = arguments.at(0);
  // A path is run as it is, a bare name looked up in PATH.
  auto spawn = program.find('/') != std::string::npos ? posix_spawn : posix_spawnp;
  pid_t child = 0;
  if (int error = spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
    return Failure{"cannot start " + program + ": " + systemReason(error)};
  }

  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (limit) deadline = std::chrono::steady_clock::now() + *limit;
  auto waited = waitFor(child, what, deadline);
  if (!waited) return Failure{waited.error()};
  // `waited` itself was the failure test; this inner optional is empty only after a deadline, so
  // `limit` holds a value here.
  if (!*waited) {
    kill(child, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie.
    waitFor(child, what, std::nullopt);
    return Failure{std::string(what) + " did not end within " + std::to_string(limit->count()) +
                   " ms"};
  }
  int status = **waited;
  // WEXITSTATUS has a meaning only for a normal exit, so the signal is tested first.
  if (WIFSIGNALED(status)) {
    return Failure{std::string(what) + " was ended by signal " + std::to_string(WTERMSIG(status))};
  }
  if (WEXITSTATUS(status) != 0) {
    return Failure{std::string(what) + " exited with code " + std::to_string(WEXITSTATUS(status))};
  }
  return Done{};
}

}  // namespace olvane

#include "shell/update/installed_check.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace olvane::update {

Result<Done> runSelfCheck(const std::filesystem::path& program, std::chrono::milliseconds limit) {
  std::string path = program.string();
  std::string flag = kSelfCheckFlag;
  char* arguments[] = {path.data(), flag.data(), nullptr};
  pid_t child = 0;
  if (int error = posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ)) {
    return Failure{"cannot start " + path + ": " + std::strerror(error)};
  }

  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0)
      return Failure{std::string("cannot wait for the self-check: ") + std::strerror(errno)};
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return Failure{"the self-check did not end within " + std::to_string(limit.count()) + " ms"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (WIFSIGNALED(status)) {
    return Failure{"the self-check was ended by signal " + std::to_string(WTERMSIG(status))};
  }
  if (WEXITSTATUS(status) != 0) {
    return Failure{"the self-check exited with code " + std::to_string(WEXITSTATUS(status))};
  }
  return Done{};
}

}  // namespace olvane::update

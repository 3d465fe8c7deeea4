#include "site/src/pg_backup.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace olvane::site {

Result<Done> pgDump(const std::string& conninfo, const std::string& path) {
  std::vector<std::string> args = {"pg_dump", "--format=custom", "--file",
                                   path,      "--dbname",        conninfo};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (int error = posix_spawnp(&child, "pg_dump", nullptr, nullptr, argv.data(), environ)) {
    return Failure{std::string("backup: pg_dump cannot run (postgresql-client-15): ") +
                   std::strerror(error)};
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) {
    return Failure{"backup: pg_dump was stopped by signal " + std::to_string(WTERMSIG(status))};
  }
  if (WEXITSTATUS(status) != 0) {
    return Failure{"backup: pg_dump failed with status " + std::to_string(WEXITSTATUS(status))};
  }
  return Done{};
}

}  // namespace olvane::site

/*
 * Runs pg_dump and hands back its error, prefixed with "backup: ", or Done once it has succeeded.
 */
#include "site/src/pg_backup.h"

#include "common/run_program.h"

namespace olvane::site {

Result<Done> pgDump(const std::string& conninfo, const std::string& path) {
  auto dumped =
      runProgram({"pg_dump", "--format=custom", "--file", path, "--dbname", conninfo}, "pg_dump");
  if (!dumped) return Failure{"backup: " + dumped.error()};
  return Done{};
}

}  // namespace olvane::site

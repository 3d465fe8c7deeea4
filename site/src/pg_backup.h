// A copy of a PostgreSQL database, taken by the server's own pg_dump while the
// site goes on serving.
#pragma once

#include <string>

#include "common/result.h"

namespace olvane::site {

// Writes the database `conninfo` names into `path` in pg_dump's custom format,
// for pg_restore.
Result<Done> pgDump(const std::string& conninfo, const std::string& path);

}  // namespace olvane::site

// The PostgreSQL store's tables: created on a new database, brought up to this
// program's version on an older one, each step once however many processes start
// together.
#pragma once

#include "common/result.h"
#include "site/src/pg.h"

namespace olvane::site {

// Fails, changing nothing, on a database a newer program has already moved on.
Result<Done> bringSchemaUpToDate(PgConnection& connection);

}  // namespace olvane::site

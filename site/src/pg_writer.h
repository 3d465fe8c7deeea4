// The connection of a grouped writer (score posts, saved games): its own, so that
// a batch never waits for the pool, made again when the server ended it, and each
// batch's transaction run again when PostgreSQL undid it for a deadlock or a
// serialization failure.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "site/src/pg.h"

namespace olvane::site {

class PgWriter {
 public:
  explicit PgWriter(std::string conninfo) : conninfo_(std::move(conninfo)) {}

  // Runs `write`, a whole transaction, as pgRetrying does; the last error goes to
  // the caller.
  void write(const std::function<void(PgConnection&)>& write);

 private:
  std::string conninfo_;
  std::mutex mutex_;
  std::unique_ptr<PgConnection> connection_;
};

}  // namespace olvane::site

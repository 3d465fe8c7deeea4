/*
 * Runs write transactions one at a time on a connection opened at first use and checked again at
 * each try.
 */
#include "site/src/pg_writer.h"

namespace olvane::site {

void PgWriter::write(const std::function<void(PgConnection&)>& write) {
  std::lock_guard lock(mutex_);
  pgRetrying([&] {
    if (!connection_ || connection_->endedByServer()) {
      connection_.reset();
      connection_ = std::make_unique<PgConnection>(conninfo_);
    }
    write(*connection_);
  });
}

}  // namespace olvane::site

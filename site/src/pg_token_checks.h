// Token checks on PostgreSQL: every leaderboard read and account call has one, so
// the checks that arrive together share one query.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "site/src/batches.h"
#include "site/src/pg.h"

namespace olvane::site {

class PgTokenChecks {
 public:
  explicit PgTokenChecks(PgPool& pool);
  // The account holding a token that has not expired at `nowMs`.
  std::optional<int64_t> owner(std::string_view hash, int64_t nowMs);

 private:
  // A check waiting for its shared query.
  struct Check {
    std::string_view hash;
    int64_t nowMs = 0;
    std::optional<int64_t> owner;
    std::exception_ptr error;
  };
  void checkAll(const std::vector<Check*>& batch);

  PgPool& pool_;
  // Last, so that its thread stops before the rest goes.
  std::unique_ptr<Batches<Check>> batches_;
};

}  // namespace olvane::site

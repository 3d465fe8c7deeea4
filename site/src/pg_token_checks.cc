/*
 * Turns single token checks into one query a batch: `owner` queues its check and waits, while
 * `checkAll` sends the hashes and moments as parallel arrays and writes the owners back into the
 * waiting checks.
 */
#include "site/src/pg_token_checks.h"

#include <vector>

#include "site/src/pg_account_queries.h"
#include "site/src/pg_arrays.h"

namespace olvane::site {

PgTokenChecks::PgTokenChecks(PgPool& pool)
    : pool_(pool),
      batches_(std::make_unique<Batches<Check>>(
          [this](const std::vector<Check*>& batch) { checkAll(batch); })) {}

std::optional<int64_t> PgTokenChecks::owner(std::string_view hash, int64_t nowMs) {
  Check check;
  check.hash = hash;
  check.nowMs = nowMs;
  return batches_->submit(std::move(check)).owner;
}

void PgTokenChecks::checkAll(const std::vector<Check*>& batch) {
  std::vector<std::string_view> hashes;
  std::vector<int64_t> moments;
  for (const Check* check : batch) {
    hashes.push_back(check->hash);
    moments.push_back(check->nowMs);
  }
  auto rows = pool_.lease()->run(kTokenOwners, {pgArray(hashes), pgArray(moments)});
  for (int row = 0; row < rows.rows(); ++row) {
    // A row names its check by its place in the batch; a check without a row keeps `owner` empty.
    batch[rows.ordinal(row, 0, batch.size())]->owner = rows.integer(row, 1);
  }
}

}  // namespace olvane::site

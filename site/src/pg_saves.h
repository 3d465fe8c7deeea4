// The players' saved games on PostgreSQL. Uploads that arrive together share one
// transaction, as score posts do (group_commit.h): one statement finds and locks
// the accounts of the whole batch (by token for a player's upload), one counts the
// batch against its limit, one reads the accounts' versions, and one stores, marks
// and drops, so that an upload costs the database about what a score post does.
// Each upload is decided as if the batch's uploads had come one at a time in the
// order they were queued, and answered only once the batch's commit is done.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "site/src/batches.h"
#include "site/src/pg.h"
#include "site/src/pg_writer.h"
#include "site/src/store.h"

namespace olvane::site {

// One upload as the batch writer sees it, and its outcome.
struct QueuedSave {
  // The account, or 0 to find it as the holder of `tokenHash`.
  int64_t accountId = 0;
  std::string_view tokenHash;
  // Counted against it once the account is known, unless none.
  Limit* limit = nullptr;
  int64_t nowMs = 0;
  const SaveUpload* upload = nullptr;
  // None when no account was found, or when `tooMany`.
  std::optional<std::variant<StoredSave, SaveConflict>> outcome;
  bool tooMany = false;
  std::exception_ptr error;
};

class PgSaves {
 public:
  // Versions are read with `pool`; the batches write on a connection of their own.
  explicit PgSaves(PgPool& pool);
  ~PgSaves();
  PgSaves(const PgSaves&) = delete;
  PgSaves& operator=(const PgSaves&) = delete;

  // Store::storeSave, for an account known by its id.
  std::variant<StoredSave, SaveConflict> store(int64_t accountId, const SaveUpload& upload,
                                               int64_t nowMs);
  // Store::uploadSave; `limit` must be a PgLimit on this database.
  std::variant<StoredSave, SaveConflict, UploadRefused> upload(std::string_view tokenHash,
                                                               int64_t nowMs, Limit& limit,
                                                               const SaveUpload& upload);
  std::optional<SavedGame> latest(int64_t accountId);
  std::vector<SavedGame> list(int64_t accountId);
  std::optional<SavedGame> byId(int64_t accountId, int64_t saveId);

 private:
  void write(const std::vector<QueuedSave*>& batch);
  void writeOnce(PgConnection& writer, const std::vector<QueuedSave*>& batch);

  PgPool& pool_;
  PgWriter writer_;
  // Last, so that its thread stops before the writer's connection closes.
  std::unique_ptr<Batches<QueuedSave>> batches_;
};

}  // namespace olvane::site

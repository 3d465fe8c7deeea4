#include "site/src/pg_saves.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "site/src/pg_arrays.h"
#include "site/src/pg_batch_owners.h"
#include "site/src/pg_limit.h"
#include "site/src/save_keeping.h"

namespace olvane::site {

namespace {

#define SAVE_COLUMNS \
  "id, saved_at, device, earned, this_life, rep, rebirths, trophies, duels_won, played_at"

// Each upload's account, by its id or by the holder of its token ($1, $2 and $3:
// ids, token hashes and moments, one each per upload), with the upload's rank.
// The rows are locked in the order of their ids, as every writer locks accounts,
// so that two writers never wait for each other in a circle, and an account's
// uploads store one batch at a time in every process.
const PgQuery kLockForSaves = {
    "lock_for_saves",
    "SELECT a.id, u.upload "
    "FROM unnest($1::bigint[], $2::text[], $3::bigint[]) WITH ORDINALITY AS u(id, hash, at, "
    "upload) "
    "JOIN accounts AS a ON a.id = coalesce(u.id, (SELECT t.account_id FROM tokens AS t "
    "WHERE t.hash = u.hash AND t.expires_at > u.at)) "
    "ORDER BY a.id FOR NO KEY UPDATE OF a"};
// The versions of the accounts in $1 with their kept_at first, then $2 new ids
// (account 0). Read once the accounts are locked: a statement's snapshot is taken
// when it starts, so this one sees what the batches before committed, and the new
// ids come after every id those accounts hold.
const PgQuery kVersions = {
    "save_versions",
    "SELECT account_id, kept_at, " SAVE_COLUMNS
    " FROM saves WHERE account_id = ANY($1::bigint[]) "
    "UNION ALL SELECT 0, 0, nextval(pg_get_serial_sequence('saves', 'id')), 0, '', 0, 0, 0, 0, "
    "0, 0, 0 FROM generate_series(1, $2::integer)"};
// Drops the versions in $1, marks those in $2 kept through a conflict at the
// moments in $3, and stores the versions in $4 to $16, one each per column.
const PgQuery kWriteSaves = {
    "write_saves",
    "WITH dropped AS (DELETE FROM saves WHERE id = ANY($1::bigint[])), "
    "marked AS (UPDATE saves AS s SET kept_at = m.at "
    "FROM unnest($2::bigint[], $3::bigint[]) AS m(id, at) WHERE s.id = m.id) "
    "INSERT INTO saves (id, account_id, saved_at, kept_at, device, earned, this_life, rep, "
    "rebirths, trophies, duels_won, played_at, record) "
    "SELECT * FROM unnest($4::bigint[], $5::bigint[], $6::bigint[], $7::bigint[], $8::text[], "
    "$9::float8[], $10::float8[], $11::float8[], $12::float8[], $13::bigint[], $14::float8[], "
    "$15::float8[], $16::text[])"};
const PgQuery kLatestSave = {"latest_save",
                             "SELECT " SAVE_COLUMNS
                             ", record FROM saves WHERE account_id = $1 ORDER BY id DESC LIMIT 1"};
const PgQuery kListSaves = {
    "list_saves", "SELECT " SAVE_COLUMNS " FROM saves WHERE account_id = $1 ORDER BY id DESC"};
const PgQuery kSaveById = {
    "save_by_id", "SELECT " SAVE_COLUMNS ", record FROM saves WHERE account_id = $1 AND id = $2"};

#undef SAVE_COLUMNS

// The columns of SAVE_COLUMNS from `first` on, then the record when `withRecord`.
SavedGame readSave(const PgResult& rows, int row, bool withRecord, int first = 0) {
  SavedGame save;
  save.id = rows.integer(row, first);
  save.savedAt = rows.integer(row, first + 1);
  save.device = rows.text(row, first + 2);
  save.summary = {rows.real(row, first + 3),    rows.real(row, first + 4),
                  rows.real(row, first + 5),    rows.real(row, first + 6),
                  rows.integer(row, first + 7), rows.real(row, first + 8),
                  rows.real(row, first + 9)};
  if (withRecord) save.record = rows.text(row, first + 10);
  return save;
}

std::optional<SavedGame> firstSave(const PgResult& rows) {
  if (rows.rows() == 0) return std::nullopt;
  return readSave(rows, 0, true);
}

// A version of an account while a batch decides, one upload after the other.
struct Version {
  SavedGame shown;
  int64_t keptAt = 0;
  // Its kept_at as read, for one already stored; none for one this batch stores,
  // with the record it stores.
  std::optional<int64_t> keptAtRead;
  const std::string* record = nullptr;
};

// What a batch writes once every upload is decided.
struct Writes {
  std::vector<int64_t> dropped;
  std::vector<int64_t> marked, markedAt;
  std::vector<int64_t> ids, accounts, savedAt, keptAt, trophies;
  std::vector<std::string_view> devices, records;
  std::vector<double> earned, thisLife, rep, rebirths, duelsWon, playedAt;

  void store(int64_t accountId, const Version& version) {
    const SavedGame& save = version.shown;
    ids.push_back(save.id);
    accounts.push_back(accountId);
    savedAt.push_back(save.savedAt);
    keptAt.push_back(version.keptAt);
    devices.push_back(save.device);
    earned.push_back(save.summary.earned);
    thisLife.push_back(save.summary.thisLife);
    rep.push_back(save.summary.rep);
    rebirths.push_back(save.summary.rebirths);
    trophies.push_back(save.summary.trophies);
    duelsWon.push_back(save.summary.duelsWon);
    playedAt.push_back(save.summary.playedAt);
    records.push_back(*version.record);
  }

  bool empty() const { return dropped.empty() && marked.empty() && ids.empty(); }
};

// Counts an upload that failed with its batch, undoing its count there: every
// upload counts, whatever its answer.
void countAlone(QueuedSave& queued) {
  if (queued.limit == nullptr || queued.accountId == 0) return;
  try {
    queued.limit->take(std::to_string(queued.accountId), queued.nowMs);
  } catch (...) {
    // The upload's own failure is the one to answer.
  }
}

}  // namespace

PgSaves::PgSaves(PgPool& pool)
    : pool_(pool),
      writer_(pool.conninfo()),
      batches_(std::make_unique<Batches<QueuedSave>>(
          [this](const std::vector<QueuedSave*>& batch) { write(batch); })) {}

PgSaves::~PgSaves() { batches_.reset(); }

std::variant<StoredSave, SaveConflict> PgSaves::store(int64_t accountId, const SaveUpload& upload,
                                                      int64_t nowMs) {
  QueuedSave queued;
  queued.accountId = accountId;
  queued.nowMs = nowMs;
  queued.upload = &upload;
  queued = batches_->submit(std::move(queued));
  if (!queued.outcome) throw std::runtime_error("saving: no account " + pgNumber(accountId));
  return std::move(*queued.outcome);
}

std::variant<StoredSave, SaveConflict, UploadRefused> PgSaves::upload(std::string_view tokenHash,
                                                                      int64_t nowMs, Limit& limit,
                                                                      const SaveUpload& upload) {
  auto& shared = dynamic_cast<PgLimit&>(limit);
  shared.sweepNowAndThen(nowMs);
  QueuedSave queued;
  queued.tokenHash = tokenHash;
  queued.limit = &shared;
  queued.nowMs = nowMs;
  queued.upload = &upload;
  queued = batches_->submit(std::move(queued));
  if (queued.tooMany) return UploadRefused::kTooManyUploads;
  if (!queued.outcome) return UploadRefused::kUnknownToken;
  if (auto* stored = std::get_if<StoredSave>(&*queued.outcome)) return *stored;
  return std::get<SaveConflict>(std::move(*queued.outcome));
}

void PgSaves::write(const std::vector<QueuedSave*>& batch) {
  try {
    writer_.write([&](PgConnection& writer) { writeOnce(writer, batch); });
  } catch (const PgError&) {
    if (batch.size() == 1) {
      countAlone(*batch.front());
      throw;
    }
    // Nothing of the batch stayed. An upload the database refuses fails alone:
    // each goes again in a batch of its own.
    for (QueuedSave* queued : batch) {
      try {
        write({queued});
      } catch (...) {
        queued->error = std::current_exception();
      }
    }
  }
}

void PgSaves::writeOnce(PgConnection& writer, const std::vector<QueuedSave*>& batch) {
  for (QueuedSave* queued : batch) queued->outcome.reset();
  PgTransaction transaction(writer);
  auto locked = writer.run(kLockForSaves, ownerLookup(batch));
  std::vector<bool> found(batch.size());
  for (int row = 0; row < locked.rows(); ++row) {
    size_t rank = locked.ordinal(row, 1, batch.size());
    batch[rank]->accountId = locked.integer(row, 0);
    found[rank] = true;
  }
  countAgainstLimits(writer, batch);

  std::vector<QueuedSave*> deciding;
  std::vector<int64_t> accountIds;
  for (size_t i = 0; i < batch.size(); ++i) {
    if (!found[i] || batch[i]->tooMany) continue;
    deciding.push_back(batch[i]);
    accountIds.push_back(batch[i]->accountId);
  }
  if (deciding.empty()) {
    transaction.commit();
    return;
  }
  auto rows = writer.run(kVersions, {pgArray(accountIds), static_cast<int64_t>(deciding.size())});
  std::unordered_map<int64_t, std::vector<Version>> versions;
  std::vector<int64_t> fresh;
  for (int row = 0; row < rows.rows(); ++row) {
    int64_t accountId = rows.integer(row, 0);
    if (accountId == 0) {
      fresh.push_back(rows.integer(row, 2));
      continue;
    }
    int64_t keptAt = rows.integer(row, 1);
    versions[accountId].push_back({readSave(rows, row, false, 2), keptAt, keptAt, nullptr});
  }
  std::sort(fresh.begin(), fresh.end());

  // One upload after the other, as if each had its own transaction.
  size_t used = 0;
  std::vector<int64_t> dropped;
  for (QueuedSave* queued : deciding) {
    auto& kept = versions[queued->accountId];
    auto latest = std::max_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
      return a.shown.id < b.shown.id;
    });
    std::optional<int64_t> latestId;
    if (latest != kept.end()) latestId = latest->shown.id;
    if (!carriesOn(queued->upload->basedOn, latestId)) {
      latest->keptAt = queued->nowMs;
      queued->outcome = SaveConflict{latest->shown};
      continue;
    }
    const SaveUpload& upload = *queued->upload;
    int64_t id = fresh.at(used++);
    kept.push_back(
        {{id, queued->nowMs, upload.device, upload.summary, ""}, 0, std::nullopt, &upload.record});
    std::vector<SaveStamp> stamps;
    for (const Version& version : kept) {
      stamps.push_back({version.shown.id, version.shown.savedAt, version.keptAt});
    }
    auto gone = versionsToDrop(std::move(stamps), queued->nowMs);
    std::erase_if(kept, [&](const Version& version) {
      if (std::find(gone.begin(), gone.end(), version.shown.id) == gone.end()) return false;
      if (version.keptAtRead) dropped.push_back(version.shown.id);
      return true;
    });
    queued->outcome = StoredSave{id, queued->nowMs};
  }

  Writes writes;
  writes.dropped = std::move(dropped);
  for (const auto& [accountId, kept] : versions) {
    for (const Version& version : kept) {
      if (!version.keptAtRead) {
        writes.store(accountId, version);
      } else if (version.keptAt != *version.keptAtRead) {
        writes.marked.push_back(version.shown.id);
        writes.markedAt.push_back(version.keptAt);
      }
    }
  }
  if (!writes.empty()) {
    writer.run(kWriteSaves,
               {pgArray(writes.dropped), pgArray(writes.marked), pgArray(writes.markedAt),
                pgArray(writes.ids), pgArray(writes.accounts), pgArray(writes.savedAt),
                pgArray(writes.keptAt), pgArray(writes.devices), pgArray(writes.earned),
                pgArray(writes.thisLife), pgArray(writes.rep), pgArray(writes.rebirths),
                pgArray(writes.trophies), pgArray(writes.duelsWon), pgArray(writes.playedAt),
                pgArray(writes.records)});
  }
  transaction.commit();
}

std::optional<SavedGame> PgSaves::latest(int64_t accountId) {
  return firstSave(pool_.lease()->run(kLatestSave, {accountId}));
}

std::vector<SavedGame> PgSaves::list(int64_t accountId) {
  auto rows = pool_.lease()->run(kListSaves, {accountId});
  std::vector<SavedGame> saves;
  for (int row = 0; row < rows.rows(); ++row) saves.push_back(readSave(rows, row, false));
  return saves;
}

std::optional<SavedGame> PgSaves::byId(int64_t accountId, int64_t saveId) {
  return firstSave(pool_.lease()->run(kSaveById, {accountId, saveId}));
}

}  // namespace olvane::site

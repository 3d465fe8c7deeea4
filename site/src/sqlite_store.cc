/*
 * Keeps accounts, tokens, scores and saved games in one SQLite file, and the ranking in memory
 * beside it. Changes go through one writer connection under writeMutex_, while most queries borrow
 * a connection from a pool and need no such lock. Score posts pass through scoreWriter_ to
 * writeScores, which commits a batch and only then moves the ranking. Other processes may write to
 * the same file: a changed data version makes the store reload its ranking and the moment of the
 * last reset.
 */
#include "site/src/sqlite_store.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "site/src/account_rows.h"
#include "site/src/name_key.h"
#include "site/src/save_keeping.h"
#include "site/src/score_writes.h"

namespace olvane::site {

namespace {

// Each migration brings the file one version further, and PRAGMA user_version
// counts those applied. The first one only creates what is missing, so that a
// file made before versions were counted (version 0, its tables there) goes
// through it unchanged.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email TEXT UNIQUE COLLATE NOCASE,
  display_name TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  total REAL NOT NULL DEFAULT 0,
  score REAL NOT NULL DEFAULT 0,
  reached_at INTEGER NOT NULL,
  posted_at INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS accounts_by_score ON accounts (score DESC, reached_at, id);
CREATE TABLE IF NOT EXISTS tokens (
  hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS tokens_by_account ON tokens (account_id);
CREATE TABLE IF NOT EXISTS resets (at INTEGER PRIMARY KEY);
)sql",
    R"sql(
CREATE TABLE saves (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  saved_at INTEGER NOT NULL,
  device TEXT NOT NULL,
  earned REAL NOT NULL,
  this_life REAL NOT NULL,
  rep REAL NOT NULL,
  rebirths REAL NOT NULL,
  trophies INTEGER NOT NULL,
  duels_won REAL NOT NULL,
  played_at REAL NOT NULL,
  kept_at INTEGER NOT NULL DEFAULT 0,
  record TEXT NOT NULL
);
CREATE INDEX saves_by_account ON saves (account_id, id);
)sql",
    R"sql(
ALTER TABLE accounts ADD COLUMN name_key TEXT;
CREATE UNIQUE INDEX accounts_by_name_key ON accounts (name_key);
)sql",
};

// The version that gives each account its name's key (name_key.h), which only
// this program can compute.
constexpr int64_t kNameKeysVersion = 3;

// A version's columns in the order readSave takes them; the record comes last, so
// that reading a list never reaches into it.
constexpr std::string_view kSaveColumns =
    "id, saved_at, device, earned, this_life, rep, rebirths, trophies, duels_won, played_at";

// The account holding a name's key (?2), or named exactly so (?1) when an older
// account holds that key: both sign in by the name they always had.
constexpr std::string_view kByName = "name_key = ?2 OR name = ?1 ORDER BY name = ?1 DESC LIMIT 1";

// `withRecord`: the record too, after the summary's columns.
std::string saveQuery(bool withRecord, std::string_view where) {
  // `where` is pasted into the SQL, so it must be fixed text from this file; values come in
  // through its numbered parameters.
  return "SELECT " + std::string(kSaveColumns) + (withRecord ? ", record" : "") +
         " FROM saves WHERE " + std::string(where);
}

// Positions follow kSaveColumns: 0 to 9 for the version and its summary, 10 for the record.
// `withRecord` must be what saveQuery was given, or column 10 is not there to read.
SavedGame readSave(const Statement& row, bool withRecord) {
  SavedGame save;
  save.id = row.integer(0);
  save.savedAt = row.integer(1);
  save.device = row.text(2);
  save.summary = {row.real(3),    row.real(4), row.real(5), row.real(6),
                  row.integer(7), row.real(8), row.real(9)};
  if (withRecord) save.record = row.text(10);
  return save;
}

// Collects all the names first because keysOfOlderNames works on the whole list, in order of id;
// keys[i] belongs to ids[i].
void giveNameKeys(SqliteDatabase& db) {
  std::vector<int64_t> ids;
  std::vector<std::string> names;
  auto rows = db.prepare("SELECT id, name FROM accounts ORDER BY id");
  while (rows.step()) {
    ids.push_back(rows.integer(0));
    names.push_back(rows.text(1));
  }
  auto keys = keysOfOlderNames(names);
  auto update = db.prepare("UPDATE accounts SET name_key = ?2 WHERE id = ?1");
  for (size_t i = 0; i < ids.size(); ++i) {
    // An account left without a key keeps NULL, which the unique index allows any number of times.
    // kByName still finds it by its exact name.
    if (!keys[i]) continue;
    update.reset();
    update.bind(1, ids[i]).bind(2, *keys[i]).run();
  }
}

// Runs inside the transaction that open begins, so a failure halfway leaves the file at its old
// version. A file at version 1 gets entries 1 and 2 of kMigrations; one at version 3 gets none.
Result<Done> migrate(SqliteDatabase& db) {
  constexpr int64_t kLatest = std::size(kMigrations);
  auto version = db.prepare("PRAGMA user_version");
  version.step();
  int64_t current = version.integer(0);
  version.reset();
  // Returns before any migration runs, so a newer file stays as it is.
  if (current > kLatest) return schemaTooNew(current);
  for (int64_t next = current + 1; next <= kLatest; ++next) {
    db.exec(kMigrations[next - 1]);
    // The keys need the column that this migration has just added. Its unique index is already in
    // force, so two equal keys would make the migration fail.
    if (next == kNameKeysVersion) giveNameKeys(db);
  }
  // PRAGMA takes no bound value; the number is ours.
  db.exec(("PRAGMA user_version = " + std::to_string(kLatest)).c_str());
  return Done{};
}

}  // namespace

// A read connection with its statements prepared once.
struct SqliteStore::Reader {
  // `create` is false because open has made the file and its tables before any reader exists. The
  // database is declared ahead of the statements, so it is built before them and closed after
  // them.
  explicit Reader(const std::string& path)
      : db(path, false),
        byName(db.prepare(accountQuery(kByName))),
        byEmail(db.prepare(accountQuery("email = ?1"))),
        byId(db.prepare(accountQuery("id = ?1"))),
        tokenOwner(db.prepare("SELECT account_id FROM tokens WHERE hash = ?1 AND expires_at > ?2")),
        top(db.prepare(topQuery("?1"))),
        count(db.prepare("SELECT count(*) FROM accounts")),
        latestSave(db.prepare(saveQuery(true, "account_id = ?1 ORDER BY id DESC LIMIT 1"))),
        saves(db.prepare(saveQuery(false, "account_id = ?1 ORDER BY id DESC"))),
        saveById(db.prepare(saveQuery(true, "account_id = ?1 AND id = ?2"))) {}

  SqliteDatabase db;
  Statement byName, byEmail, byId, tokenOwner, top, count, latestSave, saves, saveById;
};

// Lends a reader for one call and gives it back to the pool.
class SqliteStore::Borrowed {
 public:
  Borrowed(SqliteStore& store, std::unique_ptr<Reader> reader)
      : store_(store), reader_(std::move(reader)) {}
  // Runs when the call throws too. Such a call skips its closing reset, which is why each borrower
  // also resets a statement before binding it.
  ~Borrowed() {
    std::lock_guard lock(store_.readersMutex_);
    store_.idleReaders_.push_back(std::move(reader_));
  }
  // Without a copy or a move, no emptied Borrowed can put a null reader into the pool;
  // borrowReader builds its result in the caller's place.
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  Reader* operator->() const { return reader_.get(); }

 private:
  SqliteStore& store_;
  std::unique_ptr<Reader> reader_;
};

// Migrates before building the store, whose constructor prepares statements that need the finished
// tables.
Result<std::unique_ptr<SqliteStore>> SqliteStore::open(const std::string& path) {
  auto writer = SqliteDatabase::open(path, true);
  if (!writer) return Failure{writer.error()};
  {
    // Two maintainer commands may meet on a new file: the write lock taken up
    // front makes the second wait for the first's tables instead of failing.
    SqliteTransaction schema(**writer);
    // Leaving without a commit rolls back whatever the migrations had done.
    if (auto migrated = migrate(**writer); !migrated) return Failure{migrated.error()};
    schema.commit();
  }
  return std::unique_ptr<SqliteStore>(new SqliteStore(path, std::move(writer.value())));
}

SqliteStore::SqliteStore(std::string path, std::unique_ptr<SqliteDatabase> writer)
    : path_(std::move(path)), writer_(std::move(writer)) {
  versionQuery_ = std::make_unique<Statement>(writer_->prepare("PRAGMA data_version"));
  selectForScore_ = std::make_unique<Statement>(writer_->prepare(accountQuery("id = ?1")));
  updateScore_ = std::make_unique<Statement>(
      writer_->prepare("UPDATE accounts SET total = ?2, score = ?3, posted_at = ?4, "
                       "reached_at = CASE WHEN ?5 THEN ?4 ELSE reached_at END WHERE id = ?1"));
  {
    std::lock_guard lock(writeMutex_);
    // The version is read before the data. A change landing between the two is then seen as new at
    // the next check and costs one more load; the other way round it would be missed.
    dataVersion_ = readDataVersion();
    loadMemory();
  }
  checkpoints_ = std::make_unique<BackgroundCheckpoints>(*writer_, path_);
  // Comes after the rest because a batch needs the prepared statements, the ranking and resetAt_.
  scoreWriter_ = std::make_unique<GroupCommit>(
      [this](const std::vector<QueuedPost*>& batch) { writeScores(batch); });
}

// Defined here, where Reader is a complete type, as destroying the pool requires.
SqliteStore::~SqliteStore() = default;

// Takes the reader given back last, or opens one when all are lent out. Nothing removes idle
// readers, so the pool grows to the largest number in use at once.
SqliteStore::Borrowed SqliteStore::borrowReader() {
  std::unique_ptr<Reader> reader;
  {
    std::lock_guard lock(readersMutex_);
    if (!idleReaders_.empty()) {
      reader = std::move(idleReaders_.back());
      idleReaders_.pop_back();
    }
  }
  // The pool's lock is already released, so opening a connection holds up no other borrower.
  if (!reader) reader = std::make_unique<Reader>(path_);
  return {*this, std::move(reader)};
}

// The caller holds writeMutex_, which guards the writer connection and resetAt_.
void SqliteStore::loadMemory() {
  // Built aside, so that reads go on with the old ranking meanwhile.
  Ranking loaded;
  auto rows = writer_->prepare(kPlacesQuery);
  while (rows.step()) loaded.put(rows.integer(0), rows.real(1), rows.integer(2));
  auto last = writer_->prepare(kLastResetQuery);
  last.step();
  resetAt_ = last.integer(0);
  board_.replace(loaded);
}

// The number changes when another connection commits, not for commits made on this one. It must
// therefore be asked on the writer, whose own changes reach the ranking directly.
int64_t SqliteStore::readDataVersion() {
  versionQuery_->reset();
  versionQuery_->step();
  int64_t version = versionQuery_->integer(0);
  // Ends the read, so that the connection does not stay on an old view of the file.
  versionQuery_->reset();
  return version;
}

// The caller holds writeMutex_. The new version is noted before loading, for the same reason as in
// the constructor.
void SqliteStore::followOtherWriters() {
  int64_t version = readDataVersion();
  if (version == dataVersion_) return;
  dataVersion_ = version;
  loadMemory();
}

// Lets top and position go on with the ranking as it stands instead of waiting for a write in
// progress. They can miss another process's change for a moment; a later call picks it up.
void SqliteStore::followOtherWritersUnlessBusy() {
  std::unique_lock lock(writeMutex_, std::try_to_lock);
  if (lock.owns_lock()) followOtherWriters();
}

CreateResult SqliteStore::createAccount(const NewAccount& account, int64_t nowMs) {
  std::lock_guard lock(writeMutex_);
  followOtherWriters();
  // The write lock is held from the check to the insert, so no other process can take the name or
  // email in between.
  SqliteTransaction transaction(*writer_);
  std::string key = nameKey(account.name);
  // Both are compared because an older account may have no key: its name then has to match by
  // itself.
  auto nameTaken = writer_->prepare("SELECT 1 FROM accounts WHERE name = ?1 OR name_key = ?2");
  if (nameTaken.bind(1, account.name).bind(2, key).step()) return CreateResult::kNameTaken;
  if (!account.email.empty()) {
    auto emailTaken = writer_->prepare("SELECT 1 FROM accounts WHERE email = ?1");
    if (emailTaken.bind(1, account.email).step()) return CreateResult::kEmailTaken;
  }
  auto insert = writer_->prepare(
      "INSERT INTO accounts (name, email, display_name, avatar_url, password_hash, reached_at, "
      "created_at, name_key) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7)");
  insert.bind(1, account.name);
  if (account.email.empty()) {
    // NULL rather than an empty string: the UNIQUE column accepts many NULLs but only one empty
    // text.
    insert.bindNull(2);
  } else {
    insert.bind(2, account.email);
  }
  insert.bind(3, account.displayName).bind(4, account.avatarUrl).bind(5, account.passwordHash);
  insert.bind(6, nowMs).bind(7, key).run();
  int64_t id = writer_->lastInsertId();
  transaction.commit();
  // Placed after the commit, so an insert that fails never leaves a newcomer in the ranking.
  board_.placeNewcomer(id, nowMs);
  return CreateResult::kCreated;
}

std::optional<Account> SqliteStore::findAccount(std::string_view nameOrEmail) {
  auto reader = borrowReader();
  bool byEmail = meansEmail(nameOrEmail);
  auto& query = byEmail ? reader->byEmail : reader->byName;
  query.reset();
  query.bind(1, nameOrEmail);
  // Only the query by name has a second parameter; binding one to the email query would throw.
  if (!byEmail) query.bind(2, nameKey(nameOrEmail));
  std::optional<Account> found;
  if (query.step()) found = readAccount(query);
  // Ends the read before the reader goes back. An idle reader with an open statement would hold
  // its view of the file and keep checkpoints from finishing.
  query.reset();
  return found;
}

std::optional<Account> SqliteStore::accountById(int64_t id) {
  auto reader = borrowReader();
  reader->byId.reset();
  std::optional<Account> found;
  if (reader->byId.bind(1, id).step()) found = readAccount(reader->byId);
  reader->byId.reset();
  return found;
}

// The new hash and the removal of the account's tokens commit together, so no session from before
// the change outlives it.
bool SqliteStore::setPasswordHash(std::string_view name, std::string_view hash) {
  std::lock_guard lock(writeMutex_);
  SqliteTransaction transaction(*writer_);
  auto update = writer_->prepare("UPDATE accounts SET password_hash = ?2 WHERE name = ?1");
  update.bind(1, name).bind(2, hash).run();
  // No such name: the transaction ends without a commit and the tokens are not touched.
  if (writer_->changes() == 0) return false;
  auto revoke = writer_->prepare(
      "DELETE FROM tokens WHERE account_id = (SELECT id FROM accounts WHERE name = ?1)");
  revoke.bind(1, name).run();
  transaction.commit();
  return true;
}

bool SqliteStore::setProfile(std::string_view name, std::string_view displayName,
                             std::string_view avatarUrl) {
  std::lock_guard lock(writeMutex_);
  auto update =
      writer_->prepare("UPDATE accounts SET display_name = ?2, avatar_url = ?3 WHERE name = ?1");
  update.bind(1, name).bind(2, displayName).bind(3, avatarUrl).run();
  bool changed = writer_->changes() > 0;
  // No score has moved, so the ranking itself needs no change.
  if (changed) board_.topMayHaveChanged();
  return changed;
}

void SqliteStore::addToken(int64_t accountId, std::string_view hash, int64_t expiresAtMs) {
  std::lock_guard lock(writeMutex_);
  auto insert =
      writer_->prepare("INSERT INTO tokens (hash, account_id, expires_at) VALUES (?1, ?2, ?3)");
  insert.bind(1, hash).bind(2, accountId).bind(3, expiresAtMs).run();
}

std::optional<int64_t> SqliteStore::tokenOwner(std::string_view hash, int64_t nowMs) {
  auto reader = borrowReader();
  auto& query = reader->tokenOwner;
  query.reset();
  std::optional<int64_t> owner;
  if (query.bind(1, hash).bind(2, nowMs).step()) owner = query.integer(0);
  query.reset();
  return owner;
}

void SqliteStore::revokeToken(std::string_view hash) {
  std::lock_guard lock(writeMutex_);
  writer_->prepare("DELETE FROM tokens WHERE hash = ?1").bind(1, hash).run();
}

// The bound matches tokenOwner's: a token expiring at 5000 is refused from 5000 on and can be
// deleted at that same moment.
void SqliteStore::dropExpiredTokens(int64_t nowMs) {
  std::lock_guard lock(writeMutex_);
  writer_->prepare("DELETE FROM tokens WHERE expires_at <= ?1").bind(1, nowMs).run();
}

std::optional<PostedScore> SqliteStore::changeScore(int64_t accountId, int64_t nowMs,
                                                    const ScoreRule& rule) {
  return scoreWriter_->submit(accountId, nowMs, rule);
}

// The token is resolved first, so the limit counts per account however many tokens it has, and an
// unknown token uses up nothing.
std::variant<PostedScore, PostRefused> SqliteStore::postScore(std::string_view tokenHash,
                                                              int64_t nowMs, Limit& posts,
                                                              const ScoreRule& rule) {
  auto owner = tokenOwner(tokenHash, nowMs);
  if (!owner) return PostRefused::kUnknownToken;
  if (!posts.take(std::to_string(*owner), nowMs)) return PostRefused::kTooManyPosts;
  auto posted = changeScore(*owner, nowMs, rule);
  // The token check and the write are separate steps, so the account may be gone by now; the
  // caller gets the same answer as for an unknown token.
  if (!posted) return PostRefused::kUnknownToken;
  return std::move(*posted);
}

void SqliteStore::writeScores(const std::vector<QueuedPost*>& batch) {
  std::lock_guard lock(writeMutex_);
  // Brings resetAt_ up to date before applyPost is given it for each post.
  followOtherWriters();
  SqliteTransaction transaction(*writer_);
  std::vector<const QueuedPost*> moved;
  for (QueuedPost* post : batch) {
    try {
      if (writeScore(*post)) moved.push_back(post);
    } catch (...) {
      // A post writes with one statement, which SQLite undoes by itself when it
      // fails, so the batch goes on without it. Some failures end the whole
      // transaction instead; then nothing of the batch stays, and it fails as one.
      if (sqlite3_get_autocommit(writer_->raw()) != 0) throw;
      // The throw may have skipped writeScore's own resets; both statements must be rewound before
      // the next post binds them.
      selectForScore_->reset();
      updateScore_->reset();
      post->error = std::current_exception();
    }
  }
  // If this throws, the ranking has not been touched and still agrees with the file.
  transaction.commit();
  // Memory follows only what the commit kept, in the order the posts were written.
  std::vector<Placed> placed;
  for (const QueuedPost* post : moved) {
    placed.push_back({post->accountId, post->result->account.score, post->nowMs});
  }
  placeAndAnswer(board_, placed, batch);
}

// Tells whether the score moved, not whether the post was written. False also covers an account
// that does not exist, where nothing is written and applyPost never runs, and a post that changes
// only the total and the time.
bool SqliteStore::writeScore(QueuedPost& post) {
  auto& select = *selectForScore_;
  select.reset();
  if (!select.bind(1, post.accountId).step()) return false;
  Account account = readAccount(select);
  select.reset();
  bool scoreMoved = applyPost(post, account, resetAt_);
  auto& update = *updateScore_;
  update.reset();
  update.bind(1, post.accountId).bind(2, account.total).bind(3, account.score);
  // reached_at takes the new time only when the score moved. A score of 500 reached at 1000 and
  // posted again at 9000 keeps 1000, and so stays ahead of another 500 reached at 4000 in
  // accounts_by_score.
  update.bind(4, post.nowMs).bind(5, static_cast<int64_t>(scoreMoved)).run();
  update.reset();
  return scoreMoved;
}

std::shared_ptr<const std::vector<LeaderEntry>> SqliteStore::top(size_t limit) {
  followOtherWritersUnlessBusy();
  // The query runs on a borrowed reader with writeMutex_ free again, so a long write does not hold
  // it up.
  return board_.top(limit, [this](size_t count) {
    std::vector<LeaderEntry> entries;
    auto reader = borrowReader();
    auto& query = reader->top;
    query.reset();
    query.bind(1, static_cast<int64_t>(count));
    while (query.step()) {
      entries.push_back({query.text(0), query.text(1), query.text(2), query.real(3)});
    }
    query.reset();
    return entries;
  });
}

int64_t SqliteStore::position(int64_t accountId) {
  followOtherWritersUnlessBusy();
  return board_.position(accountId);
}

int64_t SqliteStore::accountCount() {
  auto reader = borrowReader();
  reader->count.reset();
  reader->count.step();
  int64_t count = reader->count.integer(0);
  reader->count.reset();
  return count;
}

int64_t SqliteStore::resetLeaderboard(int64_t nowMs) {
  std::lock_guard lock(writeMutex_);
  followOtherWriters();
  // `at` is the primary key of resets and cannot repeat, so the last reset is passed along with
  // the time.
  int64_t at = nextResetMoment(nowMs, resetAt_);
  SqliteTransaction transaction(*writer_);
  writer_->prepare("INSERT INTO resets (at) VALUES (?1)").bind(1, at).run();
  // Totals are kept. Each account gets the same score and time, which leaves the id to order them
  // in accounts_by_score.
  writer_->prepare("UPDATE accounts SET score = 0, reached_at = ?1").bind(1, at).run();
  transaction.commit();
  // The data version does not change for this connection's own commit, so nothing else would bring
  // the zeroed scores and the new resetAt_ into memory.
  loadMemory();
  return at;
}

// Stores an upload that carries on from the account's latest version, or answers with that
// version's summary. The check, the insert and the dropping of old versions share one transaction,
// so two devices uploading at once cannot both follow the same version.
std::variant<StoredSave, SaveConflict> SqliteStore::storeSave(int64_t accountId,
                                                              const SaveUpload& upload,
                                                              int64_t nowMs) {
  std::lock_guard lock(writeMutex_);
  SqliteTransaction transaction(*writer_);
  std::vector<SaveStamp> versions;
  std::optional<int64_t> latest;
  auto stamps = writer_->prepare("SELECT id, saved_at, kept_at FROM saves WHERE account_id = ?1");
  stamps.bind(1, accountId);
  while (stamps.step()) {
    versions.push_back({stamps.integer(0), stamps.integer(1), stamps.integer(2)});
    // The rows come in no stated order, so the highest id is worked out here. With no saves,
    // `latest` stays empty.
    latest = std::max(latest.value_or(0), versions.back().id);
  }
  // The branch reads *latest, so carriesOn has to accept an account's first save.
  if (!carriesOn(upload.basedOn, latest)) {
    writer_->prepare("UPDATE saves SET kept_at = ?2 WHERE id = ?1")
        .bind(1, *latest)
        .bind(2, nowMs)
        .run();
    auto row = writer_->prepare(saveQuery(false, "id = ?1"));
    row.bind(1, *latest).step();
    SaveConflict conflict{readSave(row, false)};
    // Committed although the upload is refused: the kept_at mark just set must last, as
    // versionsToDrop is given it at later uploads.
    transaction.commit();
    return conflict;
  }
  const SaveSummary& summary = upload.summary;
  auto insert = writer_->prepare(
      "INSERT INTO saves (account_id, saved_at, device, earned, this_life, rep, rebirths, "
      "trophies, duels_won, played_at, record) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  insert.bind(1, accountId).bind(2, nowMs).bind(3, upload.device);
  insert.bind(4, summary.earned).bind(5, summary.thisLife).bind(6, summary.rep);
  insert.bind(7, summary.rebirths).bind(8, summary.trophies).bind(9, summary.duelsWon);
  insert.bind(10, summary.playedAt).bind(11, upload.record).run();
  // The id is never reused, thanks to AUTOINCREMENT, so a `basedOn` naming a dropped version
  // cannot match a later save.
  int64_t id = writer_->lastInsertId();
  // The new version joins the list with no kept_at mark, so the choice of what to drop takes it
  // into account.
  versions.push_back({id, nowMs, 0});
  auto drop = writer_->prepare("DELETE FROM saves WHERE id = ?1");
  for (int64_t dropped : versionsToDrop(std::move(versions), nowMs)) {
    drop.reset();
    drop.bind(1, dropped).run();
  }
  transaction.commit();
  return StoredSave{id, nowMs};
}

// Checks in the order postScore does: the token, then the account's own limit, then the write. A
// conflict has therefore used up one upload.
std::variant<StoredSave, SaveConflict, UploadRefused> SqliteStore::uploadSave(
    std::string_view tokenHash, int64_t nowMs, Limit& saves, const SaveUpload& upload) {
  auto owner = tokenOwner(tokenHash, nowMs);
  if (!owner) return UploadRefused::kUnknownToken;
  if (!saves.take(std::to_string(*owner), nowMs)) return UploadRefused::kTooManyUploads;
  auto outcome = storeSave(*owner, upload, nowMs);
  if (auto* stored = std::get_if<StoredSave>(&outcome)) return *stored;
  // storeSave returns one of two kinds and the other was handled above, so this get cannot throw.
  return std::get<SaveConflict>(std::move(outcome));
}

// The latest is the one with the highest id, not the latest time, so a clock set back does not
// change the answer.
std::optional<SavedGame> SqliteStore::latestSave(int64_t accountId) {
  auto reader = borrowReader();
  auto& query = reader->latestSave;
  query.reset();
  std::optional<SavedGame> found;
  if (query.bind(1, accountId).step()) found = readSave(query, true);
  query.reset();
  return found;
}

// Newest first, with `record` left empty in each.
std::vector<SavedGame> SqliteStore::listSaves(int64_t accountId) {
  auto reader = borrowReader();
  auto& query = reader->saves;
  query.reset();
  query.bind(1, accountId);
  std::vector<SavedGame> saves;
  while (query.step()) saves.push_back(readSave(query, false));
  query.reset();
  return saves;
}

// The account is part of the condition, so the id of another account's save finds nothing, just
// like an id that does not exist.
std::optional<SavedGame> SqliteStore::saveById(int64_t accountId, int64_t saveId) {
  auto reader = borrowReader();
  auto& query = reader->saveById;
  query.reset();
  std::optional<SavedGame> found;
  if (query.bind(1, accountId).bind(2, saveId).step()) found = readSave(query, true);
  query.reset();
  return found;
}

// Copies the live database through SQLite's backup interface. The source is a borrowed reader, so
// writeMutex_ is not taken and posts can go on meanwhile.
Result<Done> SqliteStore::backupTo(const std::string& target) {
  auto copy = SqliteDatabase::open(target, true);
  if (!copy) return Failure{"backup: " + copy.error()};
  auto reader = borrowReader();
  sqlite3* into = (*copy)->raw();
  sqlite3_backup* backup = sqlite3_backup_init(into, "main", reader->db.raw(), "main");
  if (backup == nullptr) return Failure{std::string("backup: ") + sqlite3_errmsg(into)};
  // -1 copies all the pages in one step, so the copy shows the file at a single moment. Only
  // SQLITE_DONE means that it is complete.
  int result = sqlite3_backup_step(backup, -1);
  // Called whatever the step gave, since it frees the backup before the two connections are let
  // go.
  sqlite3_backup_finish(backup);
  if (result != SQLITE_DONE) return Failure{std::string("backup: ") + sqlite3_errstr(result)};
  return Done{};
}

// Runs a real query, which also covers opening a reader when none is idle. Only SqliteError counts
// as unreachable; other exceptions pass through.
bool SqliteStore::reachable() {
  try {
    accountCount();
    return true;
  } catch (const SqliteError&) {
    return false;
  }
}

}  // namespace olvane::site

/*
 * Opens SQLite connections with one common setup, and ties statements and transactions to objects
 * whose destructors release them. Both ways of opening go through connect, which reports failure
 * as a Result; once a connection is open, errors are thrown as SqliteError. A statement is bound,
 * stepped and read, then reset before it is bound again.
 */
#include "site/src/sqlite.h"

#include <chrono>
#include <thread>
#include <utility>

namespace olvane::site {

namespace {

// How long a connection waits for another one's lock before it gives up.
constexpr auto kBusyWait = std::chrono::milliseconds(5000);

// The text is that of the connection's latest failure, so call this before anything else uses the
// connection.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw SqliteError(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

// Runs a statement of the connection's setup.
Result<Done> setUp(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return Done{};
  return Failure{std::string(sql) + ": " + sqlite3_errmsg(db)};
}

// Turning a new file to WAL needs it to itself, and SQLite answers "busy" at once
// rather than waiting: a second process setting up the same new file tries again.
Result<Done> useWriteAheadLog(sqlite3* db) {
  constexpr auto kPause = std::chrono::milliseconds(20);
  // 5000 ms over 20 ms makes 250 tries.
  constexpr int64_t kTries = kBusyWait / kPause;
  for (int64_t tries = 1;; ++tries) {
    int code = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if ((code & 0xff) != SQLITE_BUSY || tries == kTries)
      return setUp(db, "PRAGMA journal_mode=WAL");
    std::this_thread::sleep_for(kPause);
  }
}

// A connection to the file, set up as every connection of the site is.
Result<sqlite3*> connect(const std::string& path, bool create) {
  sqlite3* handle = nullptr;
  // NOMUTEX leaves locking to the caller: two threads must not use one connection at the same
  // time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
    std::string message = "cannot open " + path;
    if (handle != nullptr) message += std::string(": ") + sqlite3_errmsg(handle);
    // A failed open can still hand back a handle, which holds the message and has to be closed
    // after reading it.
    sqlite3_close(handle);
    return Failure{message};
  }
  sqlite3_busy_timeout(handle, static_cast<int>(kBusyWait.count()));
  sqlite3_extended_result_codes(handle, 1);
  // WAL lets readers go on while one writer commits; NORMAL syncing keeps every
  // commit through a crash of the process (only a power cut may lose the last ones).
  auto setUpFailed = [&](const Result<Done>& step) {
    if (step) return false;
    sqlite3_close(handle);
    return true;
  };
  Result<Done> wal = useWriteAheadLog(handle);
  if (setUpFailed(wal)) return Failure{"cannot open " + path + ": " + wal.error()};
  // Foreign keys are a setting of each connection; without it, ON DELETE CASCADE would do nothing.
  for (const char* setting : {"PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
    Result<Done> set = setUp(handle, setting);
    if (setUpFailed(set)) return Failure{"cannot open " + path + ": " + set.error()};
  }
  return handle;
}

}  // namespace

Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::open(const std::string& path, bool create) {
  auto handle = connect(path, create);
  if (!handle) return Failure{handle.error()};
  return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(*handle));
}

SqliteDatabase::SqliteDatabase(const std::string& path, bool create) {
  auto handle = connect(path, create);
  if (!handle) throw SqliteError(handle.error());
  handle_ = *handle;
}

// SQLite refuses to close while a statement is unfinalised, so statements must be destroyed before
// their database.
SqliteDatabase::~SqliteDatabase() { sqlite3_close(handle_); }

void SqliteDatabase::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(handle_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw SqliteError(std::string(sql).substr(0, 60) + ": " + message);
  }
}

Statement SqliteDatabase::prepare(std::string_view sql) { return Statement(handle_, sql); }

Statement::Statement(sqlite3* database, std::string_view sql) : db_(database) {
  // On failure SQLite leaves handle_ null, so nothing leaks although the destructor does not run
  // after a throw.
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &handle_, nullptr) != SQLITE_OK) {
    fail(db_, "prepare " + std::string(sql.substr(0, 60)));
  }
}

Statement::~Statement() { sqlite3_finalize(handle_); }

// The source is left with null, which finalize accepts, so the statement is released once.
Statement::Statement(Statement&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), db_(other.db_) {}

Statement& Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(handle_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(handle_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's may be gone before the step.
  if (sqlite3_bind_text(handle_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(db_, "bind");
  }
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(handle_, index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

bool Statement::step() {
  int result = sqlite3_step(handle_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  fail(db_, "step");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(handle_);
  sqlite3_clear_bindings(handle_);
}

std::string Statement::text(int column) const {
  const auto* bytes = sqlite3_column_text(handle_, column);
  // NULL reads as an empty string; isNull tells them apart.
  if (bytes == nullptr) return {};
  return {reinterpret_cast<const char*>(bytes),
          static_cast<size_t>(sqlite3_column_bytes(handle_, column))};
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : db_(database) {
  // IMMEDIATE takes the write lock now, so a transaction that reads first cannot fail later when
  // it turns to writing.
  db_.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  // Calls SQLite directly because exec could throw from a destructor. If SQLite has already ended
  // the transaction, the error is ignored.
  if (!done_) sqlite3_exec(db_.raw(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
  db_.exec("COMMIT");
  // Set only once COMMIT has succeeded, so a failed one is still rolled back.
  done_ = true;
}

}  // namespace olvane::site

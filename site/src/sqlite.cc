#include "site/src/sqlite.h"

#include <chrono>
#include <thread>
#include <utility>

namespace olvane::site {

namespace {

// How long a connection waits for another one's lock before it gives up.
constexpr auto kBusyWait = std::chrono::milliseconds(5000);

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw SqliteError(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

// Turning a new file to WAL needs it to itself, and SQLite answers "busy" at once
// rather than waiting: a second process setting up the same new file tries again.
void useWriteAheadLog(sqlite3* db) {
  constexpr auto kPause = std::chrono::milliseconds(20);
  constexpr int64_t kTries = kBusyWait / kPause;
  for (int64_t tries = 1;; ++tries) {
    int code = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) return;
    if ((code & 0xff) != SQLITE_BUSY || tries == kTries) fail(db, "PRAGMA journal_mode=WAL");
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path, bool create) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &handle_, flags, nullptr) != SQLITE_OK) {
    std::string message = "cannot open " + path;
    if (handle_ != nullptr) message += std::string(": ") + sqlite3_errmsg(handle_);
    sqlite3_close(handle_);
    handle_ = nullptr;
    throw SqliteError(message);
  }
  sqlite3_busy_timeout(handle_, static_cast<int>(kBusyWait.count()));
  sqlite3_extended_result_codes(handle_, 1);
  // WAL lets readers go on while one writer commits; NORMAL syncing keeps every
  // commit through a crash of the process (only a power cut may lose the last ones).
  useWriteAheadLog(handle_);
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
}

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
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &handle_, nullptr) != SQLITE_OK) {
    fail(db_, "prepare " + std::string(sql.substr(0, 60)));
  }
}

Statement::~Statement() { sqlite3_finalize(handle_); }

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
  if (bytes == nullptr) return {};
  return {reinterpret_cast<const char*>(bytes),
          static_cast<size_t>(sqlite3_column_bytes(handle_, column))};
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : db_(database) {
  db_.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  if (!done_) sqlite3_exec(db_.raw(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
  db_.exec("COMMIT");
  done_ = true;
}

}  // namespace olvane::site

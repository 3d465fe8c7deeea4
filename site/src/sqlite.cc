#include "site/src/sqlite.h"

#include <chrono>
#include <thread>
#include <utility>

namespace olvane::site {

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw SqliteError(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

// Turning a new file to WAL needs it to itself, and SQLite answers "busy" at once
// rather than waiting: a second process setting up the same new file tries again.
void useWriteAheadLog(sqlite3* db) {
  constexpr auto kPause = std::chrono::milliseconds(20);
  constexpr int kTries = 250;
  for (int tries = 1;; ++tries) {
    int code = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) return;
    if ((code & 0xff) != SQLITE_BUSY || tries == kTries) fail(db, "PRAGMA journal_mode=WAL");
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace

Database::Database(const std::string& path, bool create) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
    std::string message = "cannot open " + path;
    if (handle != nullptr) message += std::string(": ") + sqlite3_errmsg(handle);
    sqlite3_close(handle);
    handle = nullptr;
    throw SqliteError(message);
  }
  sqlite3_busy_timeout(handle, 5000);
  sqlite3_extended_result_codes(handle, 1);
  // WAL lets readers go on while one writer commits; NORMAL syncing keeps every
  // commit through a crash of the process (only a power cut may lose the last ones).
  useWriteAheadLog(handle);
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
}

Database::~Database() { sqlite3_close(handle); }

void Database::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(handle, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw SqliteError(std::string(sql).substr(0, 60) + ": " + message);
  }
}

Statement Database::prepare(std::string_view sql) { return Statement(handle, sql); }

Statement::Statement(sqlite3* database, std::string_view sql) : db(database) {
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &handle, nullptr) != SQLITE_OK) {
    fail(db, "prepare " + std::string(sql.substr(0, 60)));
  }
}

Statement::~Statement() { sqlite3_finalize(handle); }

Statement::Statement(Statement&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), db(other.db) {}

Statement& Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(handle, index, value) != SQLITE_OK) fail(db, "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(handle, index, value) != SQLITE_OK) fail(db, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  if (sqlite3_bind_text(handle, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(db, "bind");
  }
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(handle, index) != SQLITE_OK) fail(db, "bind");
  return *this;
}

bool Statement::step() {
  int result = sqlite3_step(handle);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  fail(db, "step");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(handle);
  sqlite3_clear_bindings(handle);
}

std::string Statement::text(int column) const {
  const auto* bytes = sqlite3_column_text(handle, column);
  if (bytes == nullptr) return {};
  return {reinterpret_cast<const char*>(bytes),
          static_cast<size_t>(sqlite3_column_bytes(handle, column))};
}

Transaction::Transaction(Database& database) : db(database) { db.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done) sqlite3_exec(db.raw(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db.exec("COMMIT");
  done = true;
}

}  // namespace olvane::site

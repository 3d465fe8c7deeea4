// A thin RAII layer over SQLite: a connection, and prepared statements whose
// values are always bound, never spliced into the SQL text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/result.h"

namespace olvane::site {

class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement;

class SqliteDatabase {
 public:
  // Opens (creating when `create`) the file with WAL journaling and a busy wait,
  // or says why it cannot.
  static Result<std::unique_ptr<SqliteDatabase>> open(const std::string& path, bool create);
  // The same, for a file already known to open (another connection to it, a
  // maintainer's tool): a failure then is a fault, thrown as SqliteError.
  SqliteDatabase(const std::string& path, bool create);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  void exec(const char* sql);
  Statement prepare(std::string_view sql);
  int64_t lastInsertId() const { return sqlite3_last_insert_rowid(handle_); }
  int changes() const { return sqlite3_changes(handle_); }
  sqlite3* raw() const { return handle_; }

 private:
  explicit SqliteDatabase(sqlite3* handle) : handle_(handle) {}

  sqlite3* handle_ = nullptr;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

  // Binds by position, from 1, and returns the statement for chaining.
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bindNull(int index);
  // Steps once: true while a row is available.
  bool step();
  // Steps to the end, for statements that return nothing.
  void run();
  // Clears bindings and rewinds, so the statement can be used again.
  void reset();

  int64_t integer(int column) const { return sqlite3_column_int64(handle_, column); }
  double real(int column) const { return sqlite3_column_double(handle_, column); }
  std::string text(int column) const;
  bool isNull(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* handle_ = nullptr;
  sqlite3* db_ = nullptr;
};

// Begins an immediate transaction; rolls back unless `commit` ran.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void commit();

 private:
  SqliteDatabase& db_;
  bool done_ = false;
};

}  // namespace olvane::site

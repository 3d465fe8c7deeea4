// A thin RAII layer over libpq: a connection whose statements are prepared once
// by name and always run with bound parameters, results that free themselves, and
// a small pool of connections. A server that cannot be reached surfaces as
// StoreUnavailable, so that the site answers 503 instead of failing.
#pragma once

#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "site/src/store.h"

namespace olvane::site {

// An error the server answered; `state` is its SQLSTATE code.
class PgError : public std::runtime_error {
 public:
  PgError(const std::string& text, std::string state)
      : std::runtime_error(text), state(std::move(state)) {}
  std::string state;
};

// Deadlocks and serialization failures undo the whole transaction; it may run again.
bool pgWorthRetrying(const PgError& error);

// A statement the connection prepares under `name` the first time it runs it.
struct PgQuery {
  std::string name;
  std::string sql;
};

// Deadlocks and serialization failures are tried again, this many times in all.
constexpr int kPgAttempts = 3;

// Runs `attempt`, a whole transaction, again while it fails with an error worth
// retrying, up to kPgAttempts times; the last error goes to the caller.
template <typename Attempt>
void pgRetrying(Attempt&& attempt) {
  for (int tries = 1;; ++tries) {
    try {
      attempt();
      return;
    } catch (const PgError& error) {
      if (tries == kPgAttempts || !pgWorthRetrying(error)) throw;
    }
  }
}

// One bound value, sent as text; an empty one is SQL NULL.
struct PgParam {
  template <typename T>
  requires std::is_integral_v<T> PgParam(T value)
      : text(std::to_string(value)) {}                // NOLINT(google-explicit-constructor)
  PgParam(double value);                              // NOLINT(google-explicit-constructor)
  PgParam(std::string_view value) : text(value) {}    // NOLINT(google-explicit-constructor)
  PgParam(const std::string& value) : text(value) {}  // NOLINT(google-explicit-constructor)
  PgParam(const char* value) : text(value) {}         // NOLINT(google-explicit-constructor)
  PgParam(std::nullptr_t) {}                          // NOLINT(google-explicit-constructor)
  std::optional<std::string> text;
};

class PgRow;

class PgResult {
 public:
  explicit PgResult(PGresult* result) : result_(result, PQclear) {}
  int rows() const { return PQntuples(result_.get()); }
  std::string text(int row, int column) const;
  int64_t integer(int row, int column) const;
  // A position from WITH ORDINALITY over `count` items sent, as an index into them.
  // Anything else means the query is not the one this code was written for: it
  // throws here rather than reach outside the batch.
  size_t ordinal(int row, int column, size_t count) const;
  double real(int row, int column) const;
  bool boolean(int row, int column) const;
  bool isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
  // Rows an INSERT, UPDATE or DELETE touched.
  int64_t changed() const;
  PgRow row(int row) const;

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
};

// One row of a result, read by column alone, as code shared with SQLite reads it.
class PgRow {
 public:
  PgRow(const PgResult& rows, int row) : rows_(rows), row_(row) {}
  std::string text(int column) const { return rows_.text(row_, column); }
  int64_t integer(int column) const { return rows_.integer(row_, column); }
  double real(int column) const { return rows_.real(row_, column); }

 private:
  const PgResult& rows_;
  int row_;
};

inline PgRow PgResult::row(int row) const { return {*this, row}; }

class PgConnection {
 public:
  // Connects, or throws StoreUnavailable.
  explicit PgConnection(const std::string& conninfo);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Statements without values: schema changes, BEGIN, COMMIT, LISTEN.
  PgResult exec(const char* sql);
  PgResult run(const PgQuery& query, std::initializer_list<PgParam> params);
  PgResult run(const PgQuery& query, const std::vector<PgParam>& params);
  // True once the link to the server is lost: the connection is good for nothing.
  bool broken() const { return PQstatus(handle_) != CONNECTION_OK; }
  // True when the server ended the link while the connection sat unused (a restart
  // or a shutdown): the server says so on the socket, which is read without waiting.
  bool endedByServer();
  PGconn* raw() const { return handle_; }

 private:
  PgResult check(PGresult* result);

  PGconn* handle_ = nullptr;
  std::set<std::string, std::less<>> prepared_;
};

// Begins a transaction; rolls back unless `commit` ran.
class PgTransaction {
 public:
  explicit PgTransaction(PgConnection& connection);
  ~PgTransaction();
  PgTransaction(const PgTransaction&) = delete;
  PgTransaction& operator=(const PgTransaction&) = delete;
  void commit();

 private:
  PgConnection& connection_;
  bool done_ = false;
};

// At most `size` connections, made when first needed; a caller waits for a free
// one beyond that. Broken connections are dropped instead of returned.
class PgPool {
 public:
  class Lease;
  // `setup` runs once on each new connection (session settings), unless empty.
  PgPool(std::string conninfo, size_t size, std::string setup = "")
      : conninfo_(std::move(conninfo)), size_(size), setup_(std::move(setup)) {}
  Lease lease();
  const std::string& conninfo() const { return conninfo_; }

 private:
  void giveBack(std::unique_ptr<PgConnection> connection);

  std::string conninfo_;
  size_t size_;
  std::string setup_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
  size_t out_ = 0;
};

class PgPool::Lease {
 public:
  Lease(PgPool& pool, std::unique_ptr<PgConnection> connection)
      : pool_(pool), connection_(std::move(connection)) {}
  ~Lease() { pool_.giveBack(std::move(connection_)); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  PgConnection* operator->() const { return connection_.get(); }
  PgConnection& operator*() const { return *connection_; }

 private:
  PgPool& pool_;
  std::unique_ptr<PgConnection> connection_;
};

}  // namespace olvane::site

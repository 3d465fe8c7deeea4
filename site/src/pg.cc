#include "site/src/pg.h"

#include <poll.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "site/src/pg_arrays.h"

namespace olvane::site {

namespace {

// Codes that mean the server is gone or going: connection failures (class 08)
// and shutdowns (57P01 to 57P03).
bool meansUnreachable(std::string_view state) {
  return state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

}  // namespace

PgParam::PgParam(double value) : text(pgNumber(value)) {}

bool pgWorthRetrying(const PgError& error) {
  return error.state == "40P01" || error.state == "40001";
}

std::string PgResult::text(int row, int column) const {
  return {PQgetvalue(result_.get(), row, column),
          static_cast<size_t>(PQgetlength(result_.get(), row, column))};
}

int64_t PgResult::integer(int row, int column) const {
  return std::stoll(PQgetvalue(result_.get(), row, column));
}

size_t PgResult::ordinal(int row, int column, size_t count) const {
  int64_t position = integer(row, column);
  if (position < 1 || static_cast<uint64_t>(position) > count) {
    throw std::logic_error("postgres: position " + std::to_string(position) + " among " +
                           std::to_string(count));
  }
  return static_cast<size_t>(position - 1);
}

double PgResult::real(int row, int column) const {
  return std::stod(PQgetvalue(result_.get(), row, column));
}

bool PgResult::boolean(int row, int column) const {
  return PQgetvalue(result_.get(), row, column)[0] == 't';
}

int64_t PgResult::changed() const {
  const char* count = PQcmdTuples(result_.get());
  return count[0] == '\0' ? 0 : std::stoll(count);
}

PgConnection::PgConnection(const std::string& conninfo) : handle_(PQconnectdb(conninfo.c_str())) {
  if (PQstatus(handle_) != CONNECTION_OK) {
    std::string text = handle_ != nullptr ? PQerrorMessage(handle_) : "out of memory";
    PQfinish(handle_);
    throw StoreUnavailable("postgres: " + text);
  }
  // Notices (a table that already exists...) are not the log's business.
  PQsetNoticeProcessor(
      handle_, [](void*, const char*) {}, nullptr);
  // A process stopped between a transaction's statements (SIGSTOP, a debugger, a
  // machine swapping) would hold its rows for every other process: the server
  // ends such a session instead, its transaction fails before anyone was
  // answered, and the others go on. The bound is far above the gaps of a working
  // transaction and well under what the game waits for an answer.
  PGresult* set = PQexec(handle_, "SET idle_in_transaction_session_timeout = '3s'");
  bool bounded = PQresultStatus(set) == PGRES_COMMAND_OK;
  PQclear(set);
  if (!bounded) {
    std::string text = PQerrorMessage(handle_);
    PQfinish(handle_);
    throw StoreUnavailable("postgres: " + text);
  }
}

PgConnection::~PgConnection() { PQfinish(handle_); }

PgResult PgConnection::check(PGresult* raw) {
  PgResult result(raw);
  ExecStatusType status = PQresultStatus(raw);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  const char* field = raw != nullptr ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
  std::string state = field != nullptr ? field : "";
  std::string text = "postgres: " + std::string(PQerrorMessage(handle_));
  if (broken() || meansUnreachable(state)) throw StoreUnavailable(text);
  throw PgError(text, state);
}

bool PgConnection::endedByServer() {
  // Something to read on a connection that asked nothing: the server's farewell,
  // then the end of the stream, which marks the connection broken once read.
  for (int reads = 0; reads < 4 && !broken(); ++reads) {
    pollfd link{PQsocket(handle_), POLLIN, 0};
    if (poll(&link, 1, 0) <= 0 || link.revents == 0) break;
    PQconsumeInput(handle_);
  }
  return broken();
}

PgResult PgConnection::exec(const char* sql) { return check(PQexec(handle_, sql)); }

PgResult PgConnection::run(const PgQuery& query, std::initializer_list<PgParam> params) {
  return run(query, std::vector<PgParam>(params));
}

PgResult PgConnection::run(const PgQuery& query, const std::vector<PgParam>& params) {
  if (!prepared_.contains(query.name)) {
    check(PQprepare(handle_, query.name.c_str(), query.sql.c_str(), 0, nullptr));
    prepared_.emplace(query.name);
  }
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const PgParam& param : params) values.push_back(param.text ? param.text->c_str() : nullptr);
  return check(PQexecPrepared(handle_, query.name.c_str(), static_cast<int>(values.size()),
                              values.data(), nullptr, nullptr, 0));
}

PgTransaction::PgTransaction(PgConnection& connection) : connection_(connection) {
  connection_.exec("BEGIN");
}

PgTransaction::~PgTransaction() {
  if (done_ || connection_.broken()) return;
  try {
    connection_.exec("ROLLBACK");
  } catch (...) {
    // The connection is lost or unusable; the pool drops it.
  }
}

void PgTransaction::commit() {
  connection_.exec("COMMIT");
  done_ = true;
}

PgPool::Lease PgPool::lease() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return !idle_.empty() || out_ < size_; });
  ++out_;
  while (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    if (!connection->endedByServer()) return {*this, std::move(connection)};
  }
  lock.unlock();
  try {
    auto connection = std::make_unique<PgConnection>(conninfo_);
    if (!setup_.empty()) connection->exec(setup_.c_str());
    return {*this, std::move(connection)};
  } catch (...) {
    giveBack(nullptr);
    throw;
  }
}

void PgPool::giveBack(std::unique_ptr<PgConnection> connection) {
  {
    std::lock_guard lock(mutex_);
    --out_;
    // A connection left inside a transaction (an error between BEGIN and the
    // rollback) is dropped too.
    if (connection && !connection->broken() &&
        PQtransactionStatus(connection->raw()) == PQTRANS_IDLE) {
      idle_.push_back(std::move(connection));
    }
  }
  freed_.notify_one();
}

}  // namespace olvane::site

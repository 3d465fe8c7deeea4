/*
 * Spells placed accounts as payload text, and on a background thread reads such text back and
 * applies it to the board. The constructor connects and loads on the caller's thread; from then on
 * the connection belongs to the listening thread alone, until the destructor joins it. An
 * exception while listening drops the connection, and connecting again reloads the ranking, so
 * recovery and startup take the same path.
 */
#include "site/src/pg_board_sync.h"

#include <poll.h>

#include <chrono>
#include <utility>

#include "site/src/pg_account_queries.h"
#include "site/src/pg_arrays.h"

namespace olvane::site {

namespace {

// Payloads stay well under the server's limit of 8000 bytes.
constexpr size_t kMaxPayload = 7000;

}  // namespace

std::vector<std::string> placedAnnouncements(std::span<const Placed> placed) {
  std::vector<std::string> payloads;
  std::string payload;
  for (const Placed& entry : placed) {
    std::string line =
        "p " + pgNumber(entry.id) + " " + pgNumber(entry.score) + " " + pgNumber(entry.reachedAt);
    // The 1 is for the ';' between entries.
    if (payload.size() + line.size() + 1 > kMaxPayload) {
      payloads.push_back(std::exchange(payload, {}));
    }
    if (!payload.empty()) payload += ';';
    payload += line;
  }
  if (!payload.empty()) payloads.push_back(std::move(payload));
  return payloads;
}

Announcement readAnnouncement(std::string_view payload) {
  Announcement announced;
  while (!payload.empty()) {
    size_t end = payload.find(';');
    std::string entry(payload.substr(0, end));
    // The last entry has no ';': npos + 1 would wrap to 0, remove nothing and loop forever.
    payload.remove_prefix(end == std::string_view::npos ? payload.size() : end + 1);
    if (entry == "t") {
      announced.topMayHaveChanged = true;
    } else if (entry == "r") {
      announced.reload = true;
    } else if (entry.starts_with("p ")) {
      // In "p 12 3.5 99" the spaces found are at 4 and 8, giving 12, 3.5 and 99.
      Placed place{};
      size_t first = entry.find(' ', 2);
      size_t second = entry.find(' ', first + 1);
      place.id = std::stoll(entry.substr(2, first - 2));
      place.score = std::stod(entry.substr(first + 1, second - first - 1));
      place.reachedAt = std::stoll(entry.substr(second + 1));
      announced.placed.push_back(place);
    }
  }
  return announced;
}

void reloadBoard(PgConnection& connection, Leaderboard& board) {
  // Built aside, so that reads go on with the old ranking meanwhile.
  Ranking loaded;
  auto rows = connection.run(kPlaces, {});
  for (int row = 0; row < rows.rows(); ++row) {
    loaded.put(rows.integer(row, 0), rows.real(row, 1), rows.integer(row, 2));
  }
  board.replace(loaded);
}

PgBoardListener::PgBoardListener(std::string conninfo, Leaderboard& board)
    : conninfo_(std::move(conninfo)), board_(board) {
  connect();
  thread_ = std::thread([this] { listen(); });
}

PgBoardListener::~PgBoardListener() {
  stopping_ = true;
  thread_.join();
}

void PgBoardListener::connect() {
  connection_ = std::make_unique<PgConnection>(conninfo_);
  connection_->exec(("LISTEN " + kBoardChannel).c_str());
  // Changes made while nobody listened are only in the tables.
  reloadBoard(*connection_, board_);
}

void PgBoardListener::listen() {
  using namespace std::chrono_literals;
  while (!stopping_) {
    try {
      if (!connection_) connect();
      pollfd socket{PQsocket(connection_->raw()), POLLIN, 0};
      // Wakes every 100 ms at the latest, so that the destructor's join is not held up by a quiet
      // channel.
      poll(&socket, 1, 100);
      if (PQconsumeInput(connection_->raw()) == 0) throw StoreUnavailable("listening cut");
      while (PGnotify* notice = PQnotifies(connection_->raw())) {
        apply(notice->extra);
        PQfreemem(notice);
      }
    } catch (const std::exception&) {
      // A null connection makes the next pass connect; the wait is cut in short sleeps to notice
      // stopping.
      connection_.reset();
      for (int i = 0; i < 4 && !stopping_; ++i) std::this_thread::sleep_for(50ms);
    }
  }
}

void PgBoardListener::apply(std::string_view payload) {
  Announcement announced = readAnnouncement(payload);
  if (announced.topMayHaveChanged) board_.topMayHaveChanged();
  // Reloads before placing, since replacing the ranking afterwards could undo the payload's own
  // placements.
  if (announced.reload) reloadBoard(*connection_, board_);
  board_.place(announced.placed);
}

}  // namespace olvane::site

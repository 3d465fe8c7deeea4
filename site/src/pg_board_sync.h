// Keeps each site process's board in step with the others on the same database.
// Every change to the board is announced with NOTIFY in the transaction that makes
// it; each process listens on a connection of its own and applies what it hears,
// and reloads the whole ranking whenever that connection was lost and may have
// missed some.
//
// A payload holds entries separated by ';': "p ID SCORE REACHED_AT" places an
// account, "t" says a profile in the top may have changed, "r" asks for a full
// reload (a reset).
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "site/src/leaderboard.h"
#include "site/src/pg.h"

namespace olvane::site {

// The payloads that announce these accounts placed, each within the server's limit.
std::vector<std::string> placedAnnouncements(std::span<const Placed> placed);

// What a payload asks of the board.
struct Announcement {
  std::vector<Placed> placed;
  bool topMayHaveChanged = false;
  bool reload = false;
};
Announcement readAnnouncement(std::string_view payload);

// Reads every account's place into a new ranking for `board`.
void reloadBoard(PgConnection& connection, Leaderboard& board);

class PgBoardListener {
 public:
  // Listens, then loads the board, so that no change falls between them; throws
  // StoreUnavailable when the server cannot be reached.
  PgBoardListener(std::string conninfo, Leaderboard& board);
  ~PgBoardListener();
  PgBoardListener(const PgBoardListener&) = delete;
  PgBoardListener& operator=(const PgBoardListener&) = delete;

 private:
  void connect();
  void listen();
  void apply(std::string_view payload);

  std::string conninfo_;
  Leaderboard& board_;
  std::unique_ptr<PgConnection> connection_;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace olvane::site

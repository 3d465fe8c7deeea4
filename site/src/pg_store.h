// The store on a PostgreSQL server, shared by any number of site processes. Each
// process keeps a small pool of connections, one more for its score writer (posts
// that arrive together share one transaction, which also checks their tokens and
// counts them against their limit), and one that keeps its board in step with the
// other processes' (pg_board_sync.h). Token checks that arrive together share one
// query too (pg_token_checks.h), and saved games are uploaded in shared
// transactions of their own (pg_saves.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "site/src/group_commit.h"
#include "site/src/leaderboard.h"
#include "site/src/pg.h"
#include "site/src/pg_board_sync.h"
#include "site/src/pg_saves.h"
#include "site/src/pg_token_checks.h"
#include "site/src/pg_writer.h"
#include "site/src/store.h"

namespace olvane::site {

class PgStore : public Store {
 public:
  // Connects, creates the tables or brings them up to date, and loads the
  // ranking; fails when the server cannot be reached or a newer program moved the
  // database on.
  static Result<std::unique_ptr<PgStore>> open(const std::string& conninfo);

  CreateResult createAccount(const NewAccount& account, int64_t nowMs) override;
  std::optional<Account> findAccount(std::string_view nameOrEmail) override;
  std::optional<Account> accountById(int64_t id) override;
  bool setPasswordHash(std::string_view name, std::string_view hash) override;
  bool setProfile(std::string_view name, std::string_view displayName,
                  std::string_view avatarUrl) override;
  void addToken(int64_t accountId, std::string_view hash, int64_t expiresAtMs) override;
  std::optional<int64_t> tokenOwner(std::string_view hash, int64_t nowMs) override;
  void revokeToken(std::string_view hash) override;
  void dropExpiredTokens(int64_t nowMs) override;
  std::optional<PostedScore> changeScore(int64_t accountId, int64_t nowMs,
                                         const ScoreRule& rule) override;
  // The token, the count and the change all in the grouped commit, so that a post
  // costs the database no statement of its own. `posts` must be a PgLimit on this
  // database.
  std::variant<PostedScore, PostRefused> postScore(std::string_view tokenHash, int64_t nowMs,
                                                   Limit& posts, const ScoreRule& rule) override;
  std::shared_ptr<const std::vector<LeaderEntry>> top(size_t limit) override;
  int64_t position(int64_t accountId) override;
  int64_t accountCount() override;
  int64_t resetLeaderboard(int64_t nowMs) override;
  std::variant<StoredSave, SaveConflict> storeSave(int64_t accountId, const SaveUpload& upload,
                                                   int64_t nowMs) override;
  // Like postScore: the token, the count and the upload in one grouped commit.
  // `saves` must be a PgLimit on this database.
  std::variant<StoredSave, SaveConflict, UploadRefused> uploadSave(
      std::string_view tokenHash, int64_t nowMs, Limit& saves, const SaveUpload& upload) override;
  std::optional<SavedGame> latestSave(int64_t accountId) override;
  std::vector<SavedGame> listSaves(int64_t accountId) override;
  std::optional<SavedGame> saveById(int64_t accountId, int64_t saveId) override;
  // Runs pg_dump into `path` (pg_backup.h).
  Result<Done> backupTo(const std::string& path) override;
  bool reachable() override;

  // The pool the shared limits count with (posts and uploads count in their
  // grouped commits instead, see postScore and uploadSave). Its commits do not
  // wait for the disk: a crash of the server may forget the last fraction of a
  // second of counted events, which lets a few more attempts through, while
  // waiting for the disk at every counted request would cost each sign-in and
  // sign-up a sync of its own.
  PgPool& limitPool() { return limitPool_; }

 private:
  explicit PgStore(const std::string& conninfo);
  void writeScores(PgConnection& writer, const std::vector<QueuedPost*>& batch);

  PgPool pool_;
  PgPool limitPool_;
  PgWriter writer_;
  Leaderboard board_;
  // Last, so that their threads stop before the connections they use close.
  std::unique_ptr<PgBoardListener> listener_;
  std::unique_ptr<GroupCommit> scoreWriter_;
  std::unique_ptr<PgTokenChecks> tokenChecks_;
  std::unique_ptr<PgSaves> saves_;
};

}  // namespace olvane::site

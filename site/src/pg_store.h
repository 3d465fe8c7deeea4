// The store on a PostgreSQL server, shared by any number of site processes. Each
// process keeps a small pool of connections, one more for its score writer (posts
// that arrive together share one transaction, which also checks their tokens and
// counts them against their limit), and one that listens for the board's changes:
// every score change, new account, profile change and reset is announced with
// NOTIFY in the transaction that makes it, so each process keeps its in-memory
// ranking and its cached top in step with all the others, and reloads the ranking
// whenever its listening connection was lost and may have missed some. The other
// token checks (each leaderboard read has one) that arrive together share one
// query too, and saved games are uploaded in shared transactions of their own
// (pg_saves.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "site/src/batches.h"
#include "site/src/group_commit.h"
#include "site/src/leaderboard.h"
#include "site/src/pg.h"
#include "site/src/pg_saves.h"
#include "site/src/store.h"

namespace olvane::site {

class PgStore : public Store {
 public:
  // Connects, creates or migrates the schema, loads the ranking; throws
  // StoreUnavailable when the server cannot be reached.
  explicit PgStore(const std::string& conninfo);
  ~PgStore() override;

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
  // Runs pg_dump into `path` (its custom format, for pg_restore).
  void backupTo(const std::string& path) override;
  bool reachable() override;

  // The pool the shared limits count with (posts and uploads count in their
  // grouped commits instead, see postScore and uploadSave). Its commits do not
  // wait for the disk: a crash of the server may forget the last fraction of a
  // second of counted events, which lets a few more attempts through, while
  // waiting for the disk at every counted request would cost each sign-in and
  // sign-up a sync of its own.
  PgPool& limitPool() { return limitPool_; }

 private:
  // A token check waiting for its shared query.
  struct TokenCheck {
    std::string_view hash;
    int64_t nowMs = 0;
    std::optional<int64_t> owner;
    std::exception_ptr error;
  };
  void checkTokens(const std::vector<TokenCheck*>& batch);
  void writeScores(const std::vector<QueuedPost*>& batch);
  void writeScoresOnce(const std::vector<QueuedPost*>& batch);
  // Reads every account's place into a new ranking.
  void reload(PgConnection& connection);
  // The listening thread: applies announcements, reconnects and reloads when cut.
  void listen();
  void applyAnnouncement(std::string_view payload);

  PgPool pool_;
  PgPool limitPool_;
  std::mutex writerMutex_;
  std::unique_ptr<PgConnection> writer_;

  Leaderboard board_;

  std::unique_ptr<PgConnection> listener_;
  std::atomic<bool> stopping_ = false;
  std::thread listenThread_;
  // Last, so that their threads stop before the connections they use close.
  std::unique_ptr<GroupCommit> scoreWriter_;
  std::unique_ptr<Batches<TokenCheck>> tokenChecks_;
  std::unique_ptr<PgSaves> saves_;
};

}  // namespace olvane::site

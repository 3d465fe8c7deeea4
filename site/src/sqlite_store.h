// The store on one SQLite file: one connection writes (behind a mutex), a small
// pool of connections reads alongside it thanks to WAL, and checkpoints run on a
// thread of their own. Score posts that arrive together share one commit. Positions
// come from an in-memory ranking that follows every score change, and is rebuilt
// when another process (a maintainer command) changed the file. The ranking has a
// lock of its own, so that leaderboard reads never wait for a commit.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "site/src/checkpoints.h"
#include "site/src/group_commit.h"
#include "site/src/leaderboard.h"
#include "site/src/sqlite.h"
#include "site/src/store.h"

namespace olvane::site {

class SqliteStore : public Store {
 public:
  // Opens the file, creating it or bringing its tables up to date, and loads the
  // ranking; fails on a file that cannot be opened or that a newer program made.
  static Result<std::unique_ptr<SqliteStore>> open(const std::string& path);
  ~SqliteStore() override;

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
  std::variant<PostedScore, PostRefused> postScore(std::string_view tokenHash, int64_t nowMs,
                                                   Limit& posts, const ScoreRule& rule) override;
  std::shared_ptr<const std::vector<LeaderEntry>> top(size_t limit) override;
  int64_t position(int64_t accountId) override;
  int64_t accountCount() override;
  int64_t resetLeaderboard(int64_t nowMs) override;
  std::variant<StoredSave, SaveConflict> storeSave(int64_t accountId, const SaveUpload& upload,
                                                   int64_t nowMs) override;
  std::variant<StoredSave, SaveConflict, UploadRefused> uploadSave(
      std::string_view tokenHash, int64_t nowMs, Limit& saves, const SaveUpload& upload) override;
  std::optional<SavedGame> latestSave(int64_t accountId) override;
  std::vector<SavedGame> listSaves(int64_t accountId) override;
  std::optional<SavedGame> saveById(int64_t accountId, int64_t saveId) override;
  Result<Done> backupTo(const std::string& path) override;
  bool reachable() override;

 private:
  SqliteStore(std::string path, std::unique_ptr<SqliteDatabase> writer);

  struct Reader;
  class Borrowed;
  Borrowed borrowReader();
  // With `writeMutex` held: reloads what memory keeps when another process wrote.
  void followOtherWriters();
  // The same for a read, unless the writer is busy: it follows before each batch.
  void followOtherWritersUnlessBusy();
  int64_t readDataVersion();
  void loadMemory();
  // One transaction for every post of the batch.
  void writeScores(const std::vector<QueuedPost*>& batch);
  // With the batch's transaction open: one post's change; true when its score moved.
  bool writeScore(QueuedPost& post);

  std::string path_;
  std::mutex writeMutex_;
  std::unique_ptr<SqliteDatabase> writer_;
  // The writer's statements of every score post, prepared once.
  std::unique_ptr<Statement> versionQuery_;
  std::unique_ptr<Statement> selectForScore_;
  std::unique_ptr<Statement> updateScore_;
  int64_t dataVersion_ = 0;
  int64_t resetAt_ = 0;

  // Its lock is taken after `writeMutex` when both are.
  Leaderboard board_;

  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Reader>> idleReaders_;

  // Last, so that their threads stop before the connection they use closes.
  std::unique_ptr<BackgroundCheckpoints> checkpoints_;
  std::unique_ptr<GroupCommit> scoreWriter_;
};

}  // namespace olvane::site

// Everything the site keeps, behind one small interface: accounts, tokens, scores,
// leaderboard resets and the players' saved games. SQLite implements it on one machine
// (sqlite_store.h), PostgreSQL for several site processes sharing one database (pg_store.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "site/src/sliding_limits.h"

namespace olvane::site {

// Thrown when the database cannot be reached for now: the site answers 503 and
// serves again once it is back.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why a store leaves alone a database that a newer program already moved on.
inline Failure schemaTooNew(int64_t version) {
  return {"the database's schema (version " + std::to_string(version) +
          ") is newer than this program"};
}

struct Account {
  int64_t id = 0;
  std::string name;
  std::string email;
  std::string displayName;
  std::string avatarUrl;
  std::string passwordHash;
  // Lifetime olvane as the site counts it: never lowered, untouched by resets.
  double total = 0;
  // Olvane counted since the last leaderboard reset: what the leaderboard ranks.
  double score = 0;
  // When the last score post was accepted (ms since the epoch), 0 before any.
  int64_t postedAt = 0;
  int64_t createdAt = 0;
};

struct NewAccount {
  std::string name;
  std::string email;
  std::string displayName;
  std::string avatarUrl;
  std::string passwordHash;
};

enum class CreateResult { kCreated, kNameTaken, kEmailTaken };

struct LeaderEntry {
  std::string name;
  std::string displayName;
  std::string avatarUrl;
  double score = 0;
};

// A score change decided inside the store's transaction, from the account as stored
// and the last leaderboard reset as that transaction sees it.
struct ScoreChange {
  double total = 0;
  double score = 0;
};
using ScoreRule = std::function<ScoreChange(const Account& stored, int64_t lastReset)>;

// What a score change left: the account as stored, the reset moment the rule was
// given, and the account's 1-based position once the change counted.
struct PostedScore {
  Account account;
  int64_t lastReset = 0;
  int64_t position = 0;
};

// Why a score post sent with a token changed nothing.
enum class PostRefused { kUnknownToken, kTooManyPosts };

// The figures a list of saved games shows, read from the record once, when it is
// uploaded (save_summary.h).
struct SaveSummary {
  double earned = 0;
  double thisLife = 0;
  double rep = 0;
  double rebirths = 0;
  int64_t trophies = 0;
  double duelsWon = 0;
  // The record's own wall clock at its last save in the game (ms since the epoch).
  double playedAt = 0;
};

// One kept version of an account's saved game.
struct SavedGame {
  int64_t id = 0;
  int64_t savedAt = 0;
  std::string device;
  SaveSummary summary;
  // The game's record as compact JSON text; empty where only the summary is read.
  std::string record;
};

// A saved game as the game uploads it, already checked and summarized.
struct SaveUpload {
  // The version the game carried on from; none for a game that never had one.
  std::optional<int64_t> basedOn;
  std::string device;
  std::string record;
  SaveSummary summary;
};

struct StoredSave {
  int64_t id = 0;
  int64_t savedAt = 0;
};

// An upload not based on the account's latest version: nothing was stored, and
// that latest (without its record) is now kept through the conflict.
struct SaveConflict {
  SavedGame latest;
};

// Why an upload sent with a token was not even compared with the account's versions.
enum class UploadRefused { kUnknownToken, kTooManyUploads };

class Store {
 public:
  virtual ~Store() = default;

  virtual CreateResult createAccount(const NewAccount& account, int64_t nowMs) = 0;
  // By name or, when it holds an @, by e-mail address (letter case ignored for A-Z).
  // A name finds the account named so, else the one whose name looks like it
  // (name_key.h).
  virtual std::optional<Account> findAccount(std::string_view nameOrEmail) = 0;
  virtual std::optional<Account> accountById(int64_t id) = 0;
  // Replaces the hash and ends every token of the account; false when unknown.
  virtual bool setPasswordHash(std::string_view name, std::string_view hash) = 0;
  virtual bool setProfile(std::string_view name, std::string_view displayName,
                          std::string_view avatarUrl) = 0;

  virtual void addToken(int64_t accountId, std::string_view hash, int64_t expiresAtMs) = 0;
  // The account holding a token that has not expired at `nowMs`.
  virtual std::optional<int64_t> tokenOwner(std::string_view hash, int64_t nowMs) = 0;
  virtual void revokeToken(std::string_view hash) = 0;
  virtual void dropExpiredTokens(int64_t nowMs) = 0;

  // Applies `rule` to the stored account in one transaction and keeps its result,
  // answering only once that is committed; nothing when the account is gone.
  virtual std::optional<PostedScore> changeScore(int64_t accountId, int64_t nowMs,
                                                 const ScoreRule& rule) = 0;
  // A player's score post: finds the account holding the token (unexpired at
  // `nowMs`), counts the post against `posts` under the account's id (a refused
  // post is not counted), then changes the score as changeScore does.
  virtual std::variant<PostedScore, PostRefused> postScore(std::string_view tokenHash,
                                                           int64_t nowMs, Limit& posts,
                                                           const ScoreRule& rule) = 0;
  // The first `limit` accounts by score, best first: a higher score first, then the
  // one that reached it earlier, then the older account. The same snapshot is
  // handed out until the order of those accounts changes.
  virtual std::shared_ptr<const std::vector<LeaderEntry>> top(size_t limit) = 0;
  // 1-based position of the account in that same order.
  virtual int64_t position(int64_t accountId) = 0;
  virtual int64_t accountCount() = 0;

  // Stores an upload when it carries on from the account's latest version (or is
  // the first), then drops the versions the account no longer keeps
  // (save_keeping.h), all in one transaction committed before it answers. When it
  // does not carry on from the latest, marks that one kept through a conflict
  // instead and answers it.
  virtual std::variant<StoredSave, SaveConflict> storeSave(int64_t accountId,
                                                           const SaveUpload& upload,
                                                           int64_t nowMs) = 0;
  // A player's upload: finds the account holding the token (unexpired at `nowMs`),
  // counts the upload against `saves` under the account's id (a refused upload is
  // not counted), then stores it as storeSave does.
  virtual std::variant<StoredSave, SaveConflict, UploadRefused> uploadSave(
      std::string_view tokenHash, int64_t nowMs, Limit& saves, const SaveUpload& upload) = 0;
  virtual std::optional<SavedGame> latestSave(int64_t accountId) = 0;
  // Every kept version of the account, newest first, without their records.
  virtual std::vector<SavedGame> listSaves(int64_t accountId) = 0;
  // One kept version, only when it is the account's.
  virtual std::optional<SavedGame> saveById(int64_t accountId, int64_t saveId) = 0;

  // Starts a new leaderboard: every score back to 0; returns the reset moment.
  virtual int64_t resetLeaderboard(int64_t nowMs) = 0;

  // A consistent copy of everything into a new file, while the site goes on serving.
  virtual Result<Done> backupTo(const std::string& path) = 0;

  // Whether the database answers right now (the health check of a proxy in front).
  virtual bool reachable() = 0;
};

}  // namespace olvane::site

// Everything the site keeps, behind one small interface: accounts, tokens, scores
// and leaderboard resets. SQLite implements it on one machine (sqlite_store.h),
// PostgreSQL for several site processes sharing one database (pg_store.h).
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

#include "site/src/limits.h"

namespace olvane::site {

// Thrown when the database cannot be reached for now: the site answers 503 and
// serves again once it is back.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

class Store {
 public:
  virtual ~Store() = default;

  virtual CreateResult createAccount(const NewAccount& account, int64_t nowMs) = 0;
  // By name (letter case ignored for A-Z) or, when it holds an @, by e-mail address.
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

  // Starts a new leaderboard: every score back to 0; returns the reset moment.
  virtual int64_t resetLeaderboard(int64_t nowMs) = 0;

  // A consistent copy of everything into a new file, while the site goes on serving.
  virtual void backupTo(const std::string& path) = 0;

  // Whether the database answers right now (the health check of a proxy in front).
  virtual bool reachable() = 0;
};

}  // namespace olvane::site

/*
 * Serves accounts, tokens, scores and saves from PostgreSQL, with the ranking held in memory
 * beside it. Plain calls lease a pooled connection and run a statement or a short transaction.
 * Score posts go another way: `postScore` and `changeScore` queue with `scoreWriter_`, whose
 * batches reach `writeScores` through `writer_`. The database leads and `board_` follows: new
 * scores and resets are committed before this process's board takes them in.
 */
#include "site/src/pg_store.h"

#include <map>
#include <unordered_map>

#include "site/src/account_rows.h"
#include "site/src/name_key.h"
#include "site/src/pg_account_queries.h"
#include "site/src/pg_arrays.h"
#include "site/src/pg_backup.h"
#include "site/src/pg_batch_owners.h"
#include "site/src/pg_limit.h"
#include "site/src/pg_schema.h"
#include "site/src/score_writes.h"

namespace olvane::site {

namespace {

std::optional<Account> firstAccount(const PgResult& rows) {
  if (rows.rows() == 0) return std::nullopt;
  return readAccount(rows.row(0));
}

}  // namespace

Result<std::unique_ptr<PgStore>> PgStore::open(const std::string& conninfo) {
  try {
    PgConnection connection(conninfo);
    // Done before the store is built, as its listener and batchers start work on these tables.
    if (auto schema = bringSchemaUpToDate(connection); !schema) return Failure{schema.error()};
    // The constructor is private, out of reach of `std::make_unique`.
    return std::unique_ptr<PgStore>(new PgStore(conninfo));
  } catch (const StoreUnavailable& unreachable) {
    return Failure{unreachable.what()};
  }
}

// Members are built in the order the header declares them, so the pools, the writer and the board
// exist before the listener and the batchers that are given them.
PgStore::PgStore(const std::string& conninfo)
    : pool_(conninfo, 6),
      limitPool_(conninfo, 4, "SET synchronous_commit = off"),
      writer_(conninfo),
      listener_(std::make_unique<PgBoardListener>(conninfo, board_)),
      scoreWriter_(std::make_unique<GroupCommit>([this](const std::vector<QueuedPost*>& batch) {
        writer_.write([&](PgConnection& writer) { writeScores(writer, batch); });
      })),
      tokenChecks_(std::make_unique<PgTokenChecks>(pool_)),
      saves_(std::make_unique<PgSaves>(pool_)) {}

CreateResult PgStore::createAccount(const NewAccount& account, int64_t nowMs) {
  auto made = pool_.lease()->run(
      kCreate,
      {account.name, account.email.empty() ? PgParam(nullptr) : account.email, account.displayName,
       account.avatarUrl, account.passwordHash, nowMs, nameKey(account.name)});
  // No row back means the name or the email was in use already. The lookup tells which, and the
  // name is reported when both are.
  if (made.rows() == 0) {
    return findAccount(account.name) ? CreateResult::kNameTaken : CreateResult::kEmailTaken;
  }
  // The announcement comes back through the listener too.
  board_.placeNewcomer(made.integer(0, 0), nowMs);
  return CreateResult::kCreated;
}

std::optional<Account> PgStore::findAccount(std::string_view nameOrEmail) {
  if (meansEmail(nameOrEmail)) return firstAccount(pool_.lease()->run(kByEmail, {nameOrEmail}));
  return firstAccount(pool_.lease()->run(kByName, {nameOrEmail, nameKey(nameOrEmail)}));
}

std::optional<Account> PgStore::accountById(int64_t id) {
  return firstAccount(pool_.lease()->run(kById, {id}));
}

bool PgStore::setPasswordHash(std::string_view name, std::string_view hash) {
  auto connection = pool_.lease();
  // One transaction, so that the new password and the end of the account's tokens are committed
  // together or not at all.
  PgTransaction transaction(*connection);
  auto changed = connection->run(kSetPassword, {name, hash});
  if (changed.rows() == 0) return false;
  connection->run(kEndTokensOf, {changed.integer(0, 0)});
  transaction.commit();
  return true;
}

bool PgStore::setProfile(std::string_view name, std::string_view displayName,
                         std::string_view avatarUrl) {
  bool changed = pool_.lease()->run(kSetProfile, {name, displayName, avatarUrl}).rows() > 0;
  if (changed) board_.topMayHaveChanged();
  return changed;
}

void PgStore::addToken(int64_t accountId, std::string_view hash, int64_t expiresAtMs) {
  pool_.lease()->run(kAddToken, {hash, accountId, expiresAtMs});
}

std::optional<int64_t> PgStore::tokenOwner(std::string_view hash, int64_t nowMs) {
  return tokenChecks_->owner(hash, nowMs);
}

void PgStore::revokeToken(std::string_view hash) { pool_.lease()->run(kRevokeToken, {hash}); }

void PgStore::dropExpiredTokens(int64_t nowMs) { pool_.lease()->run(kDropExpired, {nowMs}); }

std::optional<PostedScore> PgStore::changeScore(int64_t accountId, int64_t nowMs,
                                                const ScoreRule& rule) {
  return scoreWriter_->submit(accountId, nowMs, rule);
}

std::variant<PostedScore, PostRefused> PgStore::postScore(std::string_view tokenHash, int64_t nowMs,
                                                          Limit& posts, const ScoreRule& rule) {
  auto& shared = dynamic_cast<PgLimit&>(posts);
  shared.sweepNowAndThen(nowMs);
  // The post borrows the hash, the limit and the rule, which last because this call waits in
  // `submit` for the batch.
  QueuedPost post;
  post.tokenHash = tokenHash;
  post.limit = &shared;
  post.nowMs = nowMs;
  post.rule = &rule;
  post = scoreWriter_->submit(std::move(post));
  // Asked first: a post over its limit has no result either, and would pass for an unknown token.
  if (post.tooMany) return PostRefused::kTooManyPosts;
  if (!post.result) return PostRefused::kUnknownToken;
  return std::move(*post.result);
}

// Decides the posts in memory on the locked rows, in queue order, so that a second post by one
// player builds on the first, and then writes each changed account once. `writer_` may run all of
// it again after an undone try.
void PgStore::writeScores(PgConnection& writer, const std::vector<QueuedPost*>& batch) {
  PgTransaction transaction(writer);
  // Rows locked in the order of their ids, as every process locks them, so that
  // two writers never wait for each other in a circle. A token ended before this
  // statement finds nothing, whichever process ended it.
  auto rows = writer.run(kLockForScores, ownerLookup(batch));
  // Read once the rows are locked: a reset that held them is committed by now.
  int64_t lastReset = writer.run(kLastReset, {}).integer(0, 0);
  std::unordered_map<int64_t, Account> accounts;
  for (int row = 0; row < rows.rows(); ++row) {
    Account account = readAccount(rows.row(row));
    // The column after the account's own gives the place in the batch of the post this row
    // answers. Posts of one player share one copy of the account, as `emplace` keeps the first.
    batch[rows.ordinal(row, kAccountColumnCount, batch.size())]->accountId = account.id;
    accounts.emplace(account.id, std::move(account));
  }
  // Needs the account ids just filled in, and must settle `tooMany` before the loop below looks at
  // it.
  countAgainstLimits(writer, batch);

  struct Written {
    Account account;
    std::optional<int64_t> reachedAt;
  };
  std::map<int64_t, Written> written;
  for (QueuedPost* post : batch) {
    // A try that was undone may have left these set.
    post->result.reset();
    post->error = nullptr;
    auto found = accounts.find(post->accountId);
    // Left without a result, which `postScore` reports as an unknown token unless `tooMany` is
    // set.
    if (found == accounts.end() || post->tooMany) continue;
    Account& account = found->second;
    bool scoreMoved = false;
    try {
      scoreMoved = applyPost(*post, account, lastReset);
    } catch (...) {
      // A failing post keeps its error for its own caller; the rest of the batch goes on.
      post->error = std::current_exception();
      continue;
    }
    auto& entry = written.try_emplace(account.id).first->second;
    // Posts at 1000 and 1005 of which only the first moves the score leave `reachedAt` at 1000,
    // with the account as the second left it.
    if (scoreMoved) entry.reachedAt = post->nowMs;
    entry.account = account;
  }
  if (written.empty()) {
    // The counts against the limits still have to be kept.
    transaction.commit();
    return;
  }

  std::vector<int64_t> writtenIds, postedAt;
  std::vector<double> totals, scores;
  std::vector<std::optional<int64_t>> reached;
  std::vector<Placed> placed;
  for (const auto& [id, entry] : written) {
    writtenIds.push_back(id);
    totals.push_back(entry.account.total);
    scores.push_back(entry.account.score);
    postedAt.push_back(entry.account.postedAt);
    reached.push_back(entry.reachedAt);
    if (entry.reachedAt) placed.push_back({id, entry.account.score, *entry.reachedAt});
  }
  writer.run(kWriteScores, {pgArray(writtenIds), pgArray(totals), pgArray(scores),
                            pgArray(postedAt), pgArray(reached)});
  // Inside the transaction: PostgreSQL sends notifications out at the commit, so an undone try
  // announces nothing.
  for (const std::string& payload : placedAnnouncements(placed)) writer.run(kAnnounce, {payload});
  transaction.commit();

  // The listener hears the same, a moment later; placing it now lets each post
  // answer with its position once its change counts.
  placeAndAnswer(board_, placed, batch);
}

std::shared_ptr<const std::vector<LeaderEntry>> PgStore::top(size_t limit) {
  return board_.top(limit, [this](size_t count) {
    std::vector<LeaderEntry> entries;
    auto rows = pool_.lease()->run(kTop, {static_cast<int64_t>(count)});
    for (int row = 0; row < rows.rows(); ++row) {
      entries.push_back(
          {rows.text(row, 0), rows.text(row, 1), rows.text(row, 2), rows.real(row, 3)});
    }
    return entries;
  });
}

int64_t PgStore::position(int64_t accountId) { return board_.position(accountId); }

int64_t PgStore::accountCount() { return pool_.lease()->run(kCount, {}).integer(0, 0); }

int64_t PgStore::resetLeaderboard(int64_t nowMs) {
  auto connection = pool_.lease();
  int64_t at = 0;
  pgRetrying([&] {
    PgTransaction transaction(*connection);
    // Resets take turns on this lock. EXCLUSIVE still lets plain reads through, so a score batch
    // that holds rows can read the last reset and finish while this waits for those rows.
    connection->exec("LOCK TABLE resets IN EXCLUSIVE MODE");
    connection->run(kLockAll, {});
    // Read under the lock and again at each try, since another reset may have been committed in
    // between.
    at = nextResetMoment(nowMs, connection->run(kLastReset, {}).integer(0, 0));
    connection->run(kAddReset, {at});
    connection->run(kZeroScores, {at});
    connection->run(kAnnounce, {"r"});
    transaction.commit();
  });
  // This process's board is reloaded before the answer, without waiting for the announcement to
  // come round.
  reloadBoard(*connection, board_);
  return at;
}

std::variant<StoredSave, SaveConflict> PgStore::storeSave(int64_t accountId,
                                                          const SaveUpload& upload, int64_t nowMs) {
  return saves_->store(accountId, upload, nowMs);
}

std::variant<StoredSave, SaveConflict, UploadRefused> PgStore::uploadSave(
    std::string_view tokenHash, int64_t nowMs, Limit& saves, const SaveUpload& upload) {
  return saves_->upload(tokenHash, nowMs, saves, upload);
}

std::optional<SavedGame> PgStore::latestSave(int64_t accountId) {
  return saves_->latest(accountId);
}

std::vector<SavedGame> PgStore::listSaves(int64_t accountId) { return saves_->list(accountId); }

std::optional<SavedGame> PgStore::saveById(int64_t accountId, int64_t saveId) {
  return saves_->byId(accountId, saveId);
}

Result<Done> PgStore::backupTo(const std::string& path) { return pgDump(pool_.conninfo(), path); }

bool PgStore::reachable() {
  try {
    // The lease stands inside the `try`, so that a StoreUnavailable thrown while getting a
    // connection answers false too.
    pool_.lease()->exec("SELECT 1");
    return true;
  } catch (const StoreUnavailable&) {
    return false;
  }
}

}  // namespace olvane::site

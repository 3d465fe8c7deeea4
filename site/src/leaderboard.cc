/*
 * Keeps every account's rank in memory and caches the rows of the top. Changes to the ranking take
 * the lock exclusively and bump topChanges_ when the top may differ; top() compares that counter
 * with the one stored beside its cache to decide whether to read again.
 */
#include "site/src/leaderboard.h"

#include <mutex>

namespace olvane::site {

void Ranking::put(int64_t accountId, double score, int64_t reachedAtMs) {
  // The score is negated so that a higher one makes a smaller key.
  Key key{-score, reachedAtMs, accountId};
  auto [slot, added] = keys_.try_emplace(accountId, key);
  if (!added) {
    // The old key must leave the tree before the slot is overwritten, as the slot is what
    // remembers it.
    tree_.erase(slot->second);
    slot->second = key;
  }
  tree_.insert(key);
}

int64_t Ranking::position(int64_t accountId) const {
  auto found = keys_.find(accountId);
  if (found == keys_.end()) return 0;
  return static_cast<int64_t>(tree_.order_of_key(found->second)) + 1;
}

void Ranking::swap(Ranking& other) noexcept {
  tree_.swap(other.tree_);
  keys_.swap(other.keys_);
}

void Leaderboard::place(std::span<const Placed> placed) {
  if (placed.empty()) return;
  std::unique_lock lock(mutex_);
  auto inCache = [&](int64_t place) { return place <= static_cast<int64_t>(topCacheLimit_); };
  for (const Placed& entry : placed) {
    int64_t before = ranking_.position(entry.id);
    // Both places count, since leaving the top alters it too: with a limit of 10, going from 12 to
    // 9 or from 9 to 12 bumps the counter, from 40 to 12 does not.
    ranking_.put(entry.id, entry.score, entry.reachedAt);
    // A newcomer (position 0 before) counts as moving in the top's reach.
    if (inCache(before) || inCache(ranking_.position(entry.id))) ++topChanges_;
  }
}

void Leaderboard::placeNewcomer(int64_t id, int64_t createdAtMs) {
  Placed newcomer{id, 0, createdAtMs};
  place({&newcomer, 1});
}

void Leaderboard::replace(Ranking& loaded) {
  std::unique_lock lock(mutex_);
  ranking_.swap(loaded);
  ++topChanges_;
}

void Leaderboard::topMayHaveChanged() {
  std::unique_lock lock(mutex_);
  ++topChanges_;
}

int64_t Leaderboard::position(int64_t accountId) const {
  std::shared_lock lock(mutex_);
  return ranking_.position(accountId);
}

std::shared_ptr<const std::vector<LeaderEntry>> Leaderboard::top(size_t limit,
                                                                 const TopReader& read) {
  uint64_t changes = 0;
  {
    std::shared_lock lock(mutex_);
    if (topCache_ && topCacheLimit_ == limit && topCacheChanges_ == topChanges_) return topCache_;
    changes = topChanges_;
  }
  // Read without the lock, so a slow read does not hold up score changes.
  auto entries = std::make_shared<const std::vector<LeaderEntry>>(read(limit));
  std::unique_lock lock(mutex_);
  // Rows read while the top changed may have missed that change: they answer this
  // call, and the next one reads again.
  if (changes == topChanges_) {
    topCache_ = entries;
    topCacheLimit_ = limit;
    topCacheChanges_ = changes;
  }
  return entries;
}

}  // namespace olvane::site

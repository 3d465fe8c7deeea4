/*
 * Keeps each account's key twice, in a tree that counts ranks and in a map by id; the two must
 * change together.
 */
#include "site/src/ranking.h"

namespace olvane::site {

void Ranking::put(int64_t accountId, double score, int64_t reachedAtMs) {
  // Negated so that the highest score sorts first: 80 and 50 become -80 and -50.
  Key key{-score, reachedAtMs, accountId};
  auto [slot, added] = keys_.try_emplace(accountId, key);
  if (!added) {
    // The tree finds the old entry only by its old key, so it goes before the map's copy is
    // overwritten.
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

}  // namespace olvane::site

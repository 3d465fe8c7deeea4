#include "site/src/ranking.h"

namespace olvane::site {

void Ranking::put(int64_t accountId, double score, int64_t reachedAtMs) {
  Key key{-score, reachedAtMs, accountId};
  auto [slot, added] = keys.try_emplace(accountId, key);
  if (!added) {
    tree.erase(slot->second);
    slot->second = key;
  }
  tree.insert(key);
}

int64_t Ranking::position(int64_t accountId) const {
  auto found = keys.find(accountId);
  if (found == keys.end()) return 0;
  return static_cast<int64_t>(tree.order_of_key(found->second)) + 1;
}

void Ranking::clear() {
  tree.clear();
  keys.clear();
}

}  // namespace olvane::site

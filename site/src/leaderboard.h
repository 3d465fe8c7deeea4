// Positions on the leaderboard, kept in memory so that any player's position is a
// logarithmic lookup instead of a count over every account with a higher score;
// and the leaderboard as each store keeps it: that ranking beside a cached top.
#pragma once

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <span>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "site/src/store.h"

namespace olvane::site {

class Ranking {
 public:
  // Places (or moves) an account: a higher score first, then the one that reached
  // it earlier, then the lower id.
  void put(int64_t accountId, double score, int64_t reachedAtMs);
  // 1-based position, or 0 for an account it does not hold.
  int64_t position(int64_t accountId) const;
  size_t size() const { return keys_.size(); }
  void swap(Ranking& other) noexcept;

 private:
  using Key = std::tuple<double, int64_t, int64_t>;
  using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<>, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;
  Tree tree_;
  std::unordered_map<int64_t, Key> keys_;
};

// An account's new place on the board.
struct Placed {
  int64_t id = 0;
  double score = 0;
  int64_t reachedAt = 0;
};

// Every account's position, and the top as last read from the database, handed out
// again until a change may have moved it. It has a lock of its own, so that
// leaderboard reads never wait for a commit.
class Leaderboard {
 public:
  // Reads the first `limit` accounts from the database.
  using TopReader = std::function<std::vector<LeaderEntry>(size_t limit)>;

  // Places accounts, noting whether the cached top may have moved.
  void place(std::span<const Placed> placed);
  // A new account, with no score yet, placed as it is made: its process shows it
  // at once, before any announcement from the database.
  void placeNewcomer(int64_t id, int64_t createdAtMs);
  // Takes a whole new ranking (a reload), which may move anything.
  void replace(Ranking& loaded);
  // A change the ranking does not show (a name or a picture) may have touched the top.
  void topMayHaveChanged();
  int64_t position(int64_t accountId) const;
  // The cached top when still good for `limit`, else what `read` gives, kept only
  // when nothing changed while it read.
  std::shared_ptr<const std::vector<LeaderEntry>> top(size_t limit, const TopReader& read);

 private:
  mutable std::shared_mutex mutex_;
  Ranking ranking_;
  // Counts the changes that may have moved the top; a cached top is good while
  // the count it was read at is the current one.
  uint64_t topChanges_ = 0;
  std::shared_ptr<const std::vector<LeaderEntry>> topCache_;
  size_t topCacheLimit_ = 0;
  uint64_t topCacheChanges_ = 0;
};

}  // namespace olvane::site

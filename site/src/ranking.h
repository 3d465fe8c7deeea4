// Positions on the leaderboard, kept in memory so that any player's position is a
// logarithmic lookup instead of a count over every account with a higher score.
#pragma once

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <tuple>
#include <unordered_map>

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

}  // namespace olvane::site

// The leaderboard's top as the JSON array the game reads, written once per snapshot
// of the store's top: every player reading the leaderboard between two changes of
// its order is handed the same text.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "site/src/store.h"

namespace olvane::site {

class TopJson {
 public:
  std::string of(const std::shared_ptr<const std::vector<LeaderEntry>>& top);

 private:
  std::mutex mutex_;
  std::shared_ptr<const std::vector<LeaderEntry>> textFor_;
  std::string text_;
};

}  // namespace olvane::site

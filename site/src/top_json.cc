/*
 * Serializes the leaderboard under a lock and reuses the text while callers pass the same
 * snapshot, compared by pointer; holding that snapshot keeps its address from being reused.
 */
#include "site/src/top_json.h"

#include <nlohmann/json.hpp>

namespace olvane::site {

std::string TopJson::of(const std::shared_ptr<const std::vector<LeaderEntry>>& top) {
  std::lock_guard lock(mutex_);
  if (top != textFor_) {
    auto entries = nlohmann::json::array();
    for (const auto& entry : *top) {
      entries.push_back({{"username", entry.name},
                         {"displayName", entry.displayName},
                         {"avatarUrl", entry.avatarUrl},
                         {"total", entry.score}});
    }
    text_ = entries.dump();
    // Set last, so a dump that throws leaves the snapshot unrecorded.
    textFor_ = top;
  }
  return text_;
}

}  // namespace olvane::site

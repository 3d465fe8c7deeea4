/*
 * Decides whether an upload follows the latest version, and which stored versions are no longer
 * kept, from ids and times alone.
 */
#include "site/src/save_keeping.h"

#include <algorithm>
#include <set>

#include "site/src/site_config.h"

namespace olvane::site {

bool carriesOn(std::optional<int64_t> basedOn, std::optional<int64_t> latestId) {
  return !latestId || basedOn == latestId;
}

std::vector<int64_t> versionsToDrop(std::vector<SaveStamp> versions, int64_t nowMs) {
  std::sort(versions.begin(), versions.end(),
            [](const SaveStamp& a, const SaveStamp& b) { return a.id > b.id; });
  int64_t since = nowMs - kKeptDays * kDayMs;
  std::set<int64_t> daysSeen;
  std::vector<int64_t> dropped;
  for (size_t i = 0; i < versions.size(); ++i) {
    const SaveStamp& version = versions[i];
    // Newest first: the first version met on a day is that day's newest.
    bool recent = version.savedAt > since;
    // The day is claimed even by a version the count already keeps. With 25 saves today, none kept
    // through a conflict, the first claims the day and the last five are dropped.
    bool newestOfDay = recent && daysSeen.insert(version.savedAt / kDayMs).second;
    bool keptThroughConflict = version.keptAt != 0 && version.keptAt > since;
    if (i < kNewestKept || newestOfDay || keptThroughConflict) continue;
    dropped.push_back(version.id);
  }
  return dropped;
}

}  // namespace olvane::site

// Which saved games an account keeps, the same for every store: an upload is stored
// only when it carries on from the latest version, and after each one stored the
// versions that no rule below keeps are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace olvane::site {

// The newest versions kept whatever their age.
inline constexpr size_t kNewestKept = 20;
// How far back the newest version of each day, and a version kept through a
// conflict, stay.
inline constexpr int64_t kKeptDays = 30;

// What the rules read of a version. The higher id is the newer: ids follow the
// order uploads were stored, whatever the clock said.
struct SaveStamp {
  int64_t id = 0;
  int64_t savedAt = 0;
  // When a conflict marked it kept (ms since the epoch), 0 if never.
  int64_t keptAt = 0;
};

// Whether an upload based on `basedOn` carries on from the account's latest
// version: the same id, or any upload at all to an account without one. With
// nothing on the account there is nothing to lose, and a game that carried on from
// a version the account never had (another account's, or one the site lost) could
// not be stored ever again otherwise.
bool carriesOn(std::optional<int64_t> basedOn, std::optional<int64_t> latestId);

// The ids among `versions` (every version of one account, the one just stored
// included) that no rule keeps at `nowMs`: a version stays when it is one of the
// newest, the newest of its UTC day within the last days kept, or kept through a
// conflict within them. The latest always stays.
std::vector<int64_t> versionsToDrop(std::vector<SaveStamp> versions, int64_t nowMs);

}  // namespace olvane::site

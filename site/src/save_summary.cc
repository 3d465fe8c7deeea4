/*
 * Puts a summary's figures under their API names; saves.cc nests the object in each version it
 * answers with.
 */
#include "site/src/save_summary.h"

namespace olvane::site {

nlohmann::json summaryJson(const SaveSummary& summary) {
  return {{"earned", summary.earned},     {"thisLife", summary.thisLife},
          {"rep", summary.rep},           {"rebirths", summary.rebirths},
          {"trophies", summary.trophies}, {"duelsWon", summary.duelsWon},
          {"playedAt", summary.playedAt}};
}

}  // namespace olvane::site

// What a list of saved games shows of each: a few figures the site reads from the
// record's own fields when it is uploaded, so that listing versions never opens
// their records again.
#pragma once

#include <nlohmann/json.hpp>

#include "site/src/store.h"

namespace olvane::site {

// Each figure from its field of the game's record (`ever`, `total`, `rep`, `lives`,
// `wins`, `at`; `won` for the trophies); a field that is missing or not a finite
// number of zero or more counts 0.
SaveSummary summarizeRecord(const nlohmann::json& record);
// As the API writes it: earned, thisLife, rep, rebirths, trophies, duelsWon, playedAt.
nlohmann::json summaryJson(const SaveSummary& summary);

}  // namespace olvane::site

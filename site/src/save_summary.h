// What a list of saved games shows of each: a few figures the site reads from the
// record's own fields when it is uploaded (record_reader.h), so that listing
// versions never opens their records again.
#pragma once

#include <nlohmann/json.hpp>

#include "site/src/store.h"

namespace olvane::site {

// As the API writes it: earned, thisLife, rep, rebirths, trophies, duelsWon, playedAt.
nlohmann::json summaryJson(const SaveSummary& summary);

}  // namespace olvane::site

// The game's leaderboard (GET /api/app/clicker): the best players, from the cached
// JSON of the store's top, and the asking player's own position.
#pragma once

#include <cstddef>

#include "site/src/http.h"
#include "site/src/site_context.h"

namespace olvane::site {

// Entries in the leaderboard's `top`.
inline constexpr size_t kTopSize = 100;

HttpResponse readLeaderboard(SiteContext& site, const HttpRequest& request);

}  // namespace olvane::site

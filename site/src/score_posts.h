// The game's score posts (POST /api/app/clicker): checked, limited per account,
// clipped by the cap rule inside the store's transaction, and answered with the
// total kept, the new position and the last leaderboard reset when the game has
// not heard of it.
#pragma once

#include "site/src/http.h"
#include "site/src/site_context.h"

namespace olvane::site {

HttpResponse postScore(SiteContext& site, const HttpRequest& request);

}  // namespace olvane::site

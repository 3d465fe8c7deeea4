// The answers that only read the store: the health check a proxy asks, the home
// page with the best players, and a player's profile page.
#pragma once

#include <string>

#include "site/src/http.h"
#include "site/src/site_context.h"

namespace olvane::site {

// GET /api/health: 200 while the database answers, 503 otherwise.
HttpResponse health(SiteContext& site);
HttpResponse home(SiteContext& site);
// The page of the account named `name` (already decoded), never found by e-mail.
HttpResponse profile(SiteContext& site, const std::string& name);

}  // namespace olvane::site

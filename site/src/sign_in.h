// Signing in and out of the game's API: a name or e-mail address and a password
// exchanged for a bearer token (throttled per account and per address), the check
// of that token on every other call, and its revocation.
#pragma once

#include <cstdint>

#include "common/result.h"
#include "site/src/http.h"
#include "site/src/site_context.h"

namespace olvane::site {

// POST /api/app/login.
HttpResponse login(SiteContext& site, const HttpRequest& request);
// DELETE /api/app/clicker: ends the request's token.
HttpResponse signOut(SiteContext& site, const HttpRequest& request);
// The account behind the request's bearer token, or why there is none (answered
// with 401).
Result<int64_t> authenticate(SiteContext& site, const HttpRequest& request);

}  // namespace olvane::site

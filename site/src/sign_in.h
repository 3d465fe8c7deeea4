// Signing in and out of the game's API: a name or e-mail address and a password
// exchanged for a bearer token (throttled per account and per address), the check
// of that token on every other call, and its revocation.
#pragma once

#include <cstdint>
#include <optional>

#include "site/src/http.h"
#include "site/src/site_context.h"

namespace olvane::site {

// POST /api/app/login.
HttpResponse login(SiteContext& site, const HttpRequest& request);
// DELETE /api/app/clicker: ends the request's token.
HttpResponse signOut(SiteContext& site, const HttpRequest& request);
// The account behind the request's bearer token, or the 401 to send.
std::optional<int64_t> authenticate(SiteContext& site, const HttpRequest& request,
                                    HttpResponse& refusal);

}  // namespace olvane::site

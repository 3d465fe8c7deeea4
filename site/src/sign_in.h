// Signing in and out of the game's API: a name or e-mail address and a password
// exchanged for a bearer token (throttled per account and per address), the check
// of that token on every other call, and its revocation.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"
#include "site/src/http.h"
#include "site/src/site_context.h"

namespace olvane::site {

// What a request with an ended or unknown token reads (with 401).
inline constexpr const char* kUnknownSession = "Session expirée ou inconnue : reconnecte-toi.";

// POST /api/app/login.
HttpResponse login(SiteContext& site, const HttpRequest& request);
// DELETE /api/app/clicker: ends the request's token.
HttpResponse signOut(SiteContext& site, const HttpRequest& request);
// The account behind the request's bearer token, or why there is none (answered
// with 401).
Result<int64_t> authenticate(SiteContext& site, const HttpRequest& request);
// The stored form of the request's bearer token, or why there is none (401).
Result<std::string> bearerTokenHash(const HttpRequest& request);

}  // namespace olvane::site

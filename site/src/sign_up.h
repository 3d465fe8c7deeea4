// The sign-up form's answer (POST /inscription): every field checked in order, the
// limit per address, then the new account, or the form again with what went wrong
// and what the person typed (never the password).
#pragma once

#include "site/src/http.h"
#include "site/src/site_context.h"

namespace olvane::site {

HttpResponse signUp(SiteContext& site, const HttpRequest& request);

}  // namespace olvane::site

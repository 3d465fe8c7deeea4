// The game for browsers and phones, at /jouer/: the files of the page built for the
// site (tools/page-for-site.mjs), sent as a careful static host sends them. Each text
// file goes in the compressed form the request accepts (brotli, then gzip, made at
// build time). Files whose name carries their content's hash are cached for good;
// the entry page and the service worker are checked again at each visit, and a copy
// still good is answered 304. Every answer forbids guessing its type, keeps the
// address to this site, and the page may load only what it needs.
#pragma once

#include <string>
#include <string_view>

#include "site/src/http.h"

namespace olvane::site {

// The policy of the game's page: its own script, styles and files, the account
// calls to this site, players' pictures from anywhere on HTTPS, and the videos a
// player keeps on the device.
inline constexpr std::string_view kGamePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' https:; "
    "media-src 'self' blob:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// "br", "gzip" or "" (the file as it is): the best form the Accept-Encoding field
// takes, its q-values and "*" read as RFC 9110 says.
std::string_view chooseEncoding(std::string_view acceptEncoding);

// `segment` is the path's segment after /jouer/, still percent-encoded; "" is the
// entry page.
HttpResponse serveGame(const std::string& folder, const HttpRequest& request,
                       std::string_view segment);

// /jouer without its slash: the page's own addresses are relative to /jouer/.
HttpResponse gameWithSlash();

}  // namespace olvane::site

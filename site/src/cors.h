// Which web pages may call the account API from a browser: only the game's own
// origins, listed one by one (never a wildcard).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace olvane::site {

// The desktop program's private origin and the browser mode's loopback server.
std::vector<std::string> defaultOrigins();

struct CorsAnswer {
  // A preflight the site refuses: answered 403 without any CORS header.
  bool refused = false;
  // Headers to add to the answer (none for a request without an allowed origin).
  std::vector<std::pair<std::string, std::string>> headers;
};

// `origin` is the request's Origin header (empty when absent). For a preflight
// (an OPTIONS request), `requestMethod` and `requestHeaders` are its
// Access-Control-Request-Method and Access-Control-Request-Headers.
CorsAnswer decideCors(const std::vector<std::string>& allowed, std::string_view origin,
                      bool preflight, std::string_view requestMethod,
                      std::string_view requestHeaders);

}  // namespace olvane::site

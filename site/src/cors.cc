/*
 * Decides which CORS headers an answer carries and whether a preflight is refused. decideCors
 * first looks the origin up in the allowed list; for a preflight it then checks the method and the
 * header names against fixed lists before granting anything. An ordinary request is not refused
 * here: from an unknown origin it merely lacks the header without which a browser keeps the answer
 * from the page.
 */
#include "site/src/cors.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace olvane::site {

namespace {

// PUT uploads a saved game.
constexpr std::array<std::string_view, 4> kMethods = {"GET", "POST", "PUT", "DELETE"};
// The page sends its JSON type and the bearer token on every call.
constexpr std::array<std::string_view, 2> kHeaders = {"authorization", "content-type"};

std::string lower(std::string_view text) {
  std::string out(text);
  // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One unknown name refuses the list: "Content-Type, X-Foo" passes its first name and fails on
// "x-foo". Empty items and an empty list are accepted.
bool headersAllowed(std::string_view list) {
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string name = lower(trim(list.substr(0, comma)));
    if (!name.empty() && std::find(kHeaders.begin(), kHeaders.end(), name) == kHeaders.end()) {
      return false;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace

std::vector<std::string> defaultOrigins() { return {"olvane://app", "http://127.0.0.1:8080"}; }

CorsAnswer decideCors(const std::vector<std::string>& allowed, std::string_view origin,
                      bool preflight, std::string_view requestMethod,
                      std::string_view requestHeaders) {
  CorsAnswer answer;
  // The comparison is exact, so the scheme, the port and the case must match the listed origin.
  bool known =
      !origin.empty() && std::find(allowed.begin(), allowed.end(), origin) != allowed.end();
  if (!known) {
    answer.refused = preflight && !origin.empty();
    // The answer depends on the origin, so a cache must not reuse this one for an allowed origin.
    if (!origin.empty()) answer.headers.emplace_back("Vary", "Origin");
    return answer;
  }
  if (preflight) {
    bool methodOk = std::find(kMethods.begin(), kMethods.end(), requestMethod) != kMethods.end();
    if (!methodOk || !headersAllowed(requestHeaders)) {
      answer.refused = true;
      return answer;
    }
    // These two texts repeat kMethods and kHeaders and must change with them, or browsers would be
    // told something other than what is checked.
    answer.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
    answer.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type");
    // In seconds: a browser may reuse this preflight for up to ten minutes.
    answer.headers.emplace_back("Access-Control-Max-Age", "600");
  }
  // The header can name a single origin, so the caller's own is sent back rather than the list.
  answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  answer.headers.emplace_back("Vary", "Origin");
  return answer;
}

}  // namespace olvane::site

#include "site/src/leaderboard.h"

#include <string>

#include "site/src/sign_in.h"

namespace olvane::site {

HttpResponse readLeaderboard(SiteContext& site, const HttpRequest& request) {
  HttpResponse refusal;
  auto owner = authenticate(site, request, refusal);
  if (!owner) return refusal;
  std::string body = "{\"top\":" + site.topJson.of(site.store.top(kTopSize)) +
                     ",\"rang\":" + std::to_string(site.store.position(*owner)) + "}";
  return {200, "application/json; charset=utf-8", std::move(body), {}, {}};
}

}  // namespace olvane::site

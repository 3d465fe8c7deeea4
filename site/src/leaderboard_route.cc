/*
 * Only a signed-in player gets an answer: a failed authentication returns its 401 before the store
 * is read, otherwise the shared top and the asker's own position go into one JSON object.
 */
#include "site/src/leaderboard_route.h"

#include <string>

#include "site/src/answers.h"
#include "site/src/sign_in.h"

namespace olvane::site {

HttpResponse readLeaderboard(SiteContext& site, const HttpRequest& request) {
  auto owner = authenticate(site, request);
  if (!owner) return textError(401, owner.error());
  std::string body = "{\"top\":" + site.topJson.of(site.store.top(kTopSize)) +
                     ",\"rang\":" + std::to_string(site.store.position(*owner)) + "}";
  return {200, "application/json; charset=utf-8", std::move(body), {}, {}};
}

}  // namespace olvane::site

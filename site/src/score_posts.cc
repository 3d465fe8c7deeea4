#include "site/src/score_posts.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "site/src/answers.h"
#include "site/src/json_body.h"
#include "site/src/scoring.h"
#include "site/src/sign_in.h"

namespace olvane::site {

HttpResponse postScore(SiteContext& site, const HttpRequest& request) {
  auto owner = authenticate(site, request);
  if (!owner) return textError(401, owner.error());
  auto body = objectBody(request);
  if (!body) return textError(400, body.error());
  auto total = body->find("total");
  if (total == body->end() || !total->is_number() || total->get<double>() < 0) {
    return textError(400, "« total » doit être un nombre positif ou nul.");
  }
  double seenReset = 0;
  if (auto seen = body->find("seenReset"); seen != body->end() && !seen->is_null()) {
    if (!seen->is_number()) return textError(400, "« seenReset » doit être un nombre.");
    seenReset = seen->get<double>();
  }
  int64_t now = site.config.clock();
  if (!site.posts->take(std::to_string(*owner), now)) {
    auto response =
        textError(429, "Trop d’envois de score : " + std::to_string(site.config.postsPerMinute) +
                           " par minute au plus.");
    response.headers.emplace_back("Retry-After", "10");
    return response;
  }
  double posted = total->get<double>();
  auto result = site.store.changeScore(*owner, now, [&](const Account& stored, int64_t lastReset) {
    return scorePost(site.config.cap, stored, posted, seenReset, lastReset, now);
  });
  if (!result) return textError(401, "Session expirée ou inconnue : reconnecte-toi.");
  const Account& account = result->account;
  nlohmann::json answer = {
      {"total", account.total}, {"score", account.score}, {"rang", result->position}};
  if (account.total < std::floor(posted)) answer["clipped"] = true;
  int64_t lastReset = result->lastReset;
  if (lastReset != 0 && seenReset < static_cast<double>(lastReset)) answer["resetAt"] = lastReset;
  return jsonAnswer(200, answer);
}

}  // namespace olvane::site

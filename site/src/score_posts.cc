/*
 * Takes a game's posted total and answers with the account's figures after it. The body is checked
 * first, then the store looks up the account and calls back into scorePost() for the change, so
 * the rule works on the stored account and last reset the store hands it. The answer is built from
 * what the store returns, never from the posted figure.
 */
#include "site/src/score_posts.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "site/src/answers.h"
#include "site/src/json_body.h"
#include "site/src/scoring.h"
#include "site/src/sign_in.h"

namespace olvane::site {

HttpResponse postScore(SiteContext& site, const HttpRequest& request) {
  auto hash = bearerTokenHash(request);
  if (!hash) return textError(401, hash.error());
  // An unknown token answers 401 before a body the site cannot read.
  auto unreadable = [&](HttpResponse answer) {
    // The token is looked up here only when the body is bad; a good post leaves that to
    // postScore().
    auto owner = authenticate(site, request);
    return owner ? answer : textError(401, owner.error());
  };
  auto body = objectBody(request);
  if (!body) return unreadable(textError(400, body.error()));
  auto total = body->find("total");
  if (total == body->end() || !total->is_number() || total->get<double>() < 0) {
    return unreadable(textError(400, "« total » doit être un nombre positif ou nul."));
  }
  // A game that sends no `seenReset`, or null, counts as having seen none.
  double seenReset = 0;
  if (auto seen = body->find("seenReset"); seen != body->end() && !seen->is_null()) {
    if (!seen->is_number()) return unreadable(textError(400, "« seenReset » doit être un nombre."));
    seenReset = seen->get<double>();
  }
  int64_t now = site.config.clock();
  double posted = total->get<double>();
  // The token's owner, the limit and the change are one trip to the store.
  auto outcome =
      site.store.postScore(*hash, now, *site.posts, [&](const Account& stored, int64_t lastReset) {
        return scorePost(site.config.cap, stored, posted, seenReset, lastReset, now);
      });
  auto* refused = std::get_if<PostRefused>(&outcome);
  if (refused && *refused == PostRefused::kTooManyPosts) {
    auto response =
        textError(429, "Trop d’envois de score : " + std::to_string(site.config.postsPerMinute) +
                           " par minute au plus.");
    response.headers.emplace_back("Retry-After", "10");
    return response;
  }
  auto* result = std::get_if<PostedScore>(&outcome);
  // With the limit ruled out above, no result means that the token has no account.
  if (!result) return textError(401, kUnknownSession);
  const Account& account = result->account;
  nlohmann::json answer = {
      {"total", account.total}, {"score", account.score}, {"rang", result->position}};
  // Compared with the whole part, so a fraction alone is no clipping: 1500.7 posted and 1500 kept
  // says nothing, 1200 kept sets the flag.
  if (account.total < std::floor(posted)) answer["clipped"] = true;
  int64_t lastReset = result->lastReset;
  // Sent until the game posts a `seenReset` at least as late as the last reset; 0 means there was
  // none.
  if (lastReset != 0 && seenReset < static_cast<double>(lastReset)) answer["resetAt"] = lastReset;
  return jsonAnswer(200, answer);
}

}  // namespace olvane::site

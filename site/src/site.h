// The account site as one function from request to response: the game's API, the
// pages for people, avatars and releases. The server library only carries bytes.
// This is the entry and the routing: each path goes to the file of its area
// (sign_in, score_posts, saves, leaderboard_route, sign_up, page_routes, files), and failures the
// routes do not expect end here as 503 or 500.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "site/src/http.h"
#include "site/src/site_config.h"
#include "site/src/site_context.h"
#include "site/src/store.h"

namespace olvane::site {

class Site {
 public:
  Site(Store& store, SiteConfig config);
  HttpResponse handle(const HttpRequest& request);
  // The answer for a request the server library refused before routing (413, 400).
  HttpResponse refusedEarly(const HttpRequest& request, int status);

 private:
  HttpResponse route(const HttpRequest& request, const std::vector<std::string>& segments);

  SiteContext context_;
};

}  // namespace olvane::site

// What every route of the site shares: the store, the settings (with their defaults
// filled in), the limits that outlive one request and the leaderboard's cached JSON.
// The Site owns one and hands it to each route.
#pragma once

#include <memory>
#include <string>

#include "site/src/http.h"
#include "site/src/site_config.h"
#include "site/src/sliding_limits.h"
#include "site/src/store.h"
#include "site/src/top_json.h"

namespace olvane::site {

struct SiteContext {
  SiteContext(Store& store, SiteConfig config);

  // The player's network address, for the per-address limits.
  std::string clientAddress(const HttpRequest& request) const;

  Store& store;
  const SiteConfig config;
  std::unique_ptr<Limit> posts;
  std::unique_ptr<Limit> saves;
  std::unique_ptr<Limit> signUps;
  SignInThrottle signIns;
  TopJson topJson;
};

}  // namespace olvane::site

/*
 * Fills the gaps in the settings, makes the limits from them and works out which address a request
 * counts against.
 */
#include "site/src/site_context.h"

#include "site/src/client_address.h"

namespace olvane::site {

namespace {

SiteConfig withDefaults(SiteConfig config) {
  if (!config.clock) config.clock = wallClockMs;
  if (!config.makeLimit) config.makeLimit = inMemoryLimit;
  return config;
}

}  // namespace

// Members are built in the header's order, so config must stay declared above the limits: they are
// made by the factory that withDefaults puts there.
SiteContext::SiteContext(Store& store, SiteConfig settings)
    : store(store),
      config(withDefaults(std::move(settings))),
      posts(config.makeLimit("posts", config.postsPerMinute, 60'000)),
      saves(config.makeLimit("saves", config.savesPerMinute, 60'000)),
      signUps(config.makeLimit("sign-ups", config.signUpsPerHour, 3'600'000)),
      signIns(config.signIn, config.makeLimit) {}

std::string SiteContext::clientAddress(const HttpRequest& request) const {
  if (config.behindProxy && isLoopback(request.remoteAddress)) {
    std::string named = request.header("X-Real-IP");
    // With no name given, the request counts against loopback itself.
    if (!named.empty()) return named;
  }
  return request.remoteAddress;
}

}  // namespace olvane::site

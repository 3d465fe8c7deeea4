// What a Site is given: the allowed origins, the folders it serves, the lifetime of
// a sign-in, the limits and where they count, and the clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "site/src/scoring.h"
#include "site/src/sliding_limits.h"

namespace olvane::site {

// Request bodies above this many bytes are refused with 413.
inline constexpr size_t kMaxBodyBytes = 16 * 1024;

// The wall clock in ms since the epoch: the site's clock unless a test moves its own.
inline int64_t wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One day in ms, the unit of a token's lifetime on the command line.
inline constexpr int64_t kDayMs = 24LL * 3600 * 1000;

struct SiteConfig {
  std::vector<std::string> origins;
  // Where maj.json and the packages it names live; empty for none.
  std::string releasesDir;
  // Where the pictures under /api/files/ live; empty for none.
  std::string filesDir;
  // The game's page for browsers, served at /jouer/; empty for none.
  std::string gameDir;
  int64_t tokenLifetimeMs = 30 * kDayMs;
  size_t postsPerMinute = 6;
  // Saved games one account may upload a minute.
  size_t savesPerMinute = 10;
  size_t signUpsPerHour = 5;
  CapRule cap;
  SignInLimits signIn;
  // Where the limits count: this process's memory unless given (processes sharing
  // a database give one that counts in it).
  LimitFactory makeLimit;
  // Behind a proxy on this machine (nginx): a request from loopback counts against
  // the address the proxy names in X-Real-IP.
  bool behindProxy = false;
  // Wall clock in ms since the epoch; tests move their own.
  std::function<int64_t()> clock;
};

}  // namespace olvane::site

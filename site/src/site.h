// The account site as one function from request to response: the game's API, the
// pages for people, avatars and releases. The server library only carries bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "site/src/http.h"
#include "site/src/limits.h"
#include "site/src/scoring.h"
#include "site/src/store.h"

namespace olvane::site {

// Request bodies above this many bytes are refused with 413.
inline constexpr size_t kMaxBodyBytes = 16 * 1024;
// Entries in the leaderboard's `top`.
inline constexpr size_t kTopSize = 100;
// Best players on the site's home page.
inline constexpr size_t kHomeTopSize = 20;

struct SiteConfig {
  std::vector<std::string> origins;
  // Where maj.json and the packages it names live; empty for none.
  std::string releasesDir;
  // Where the pictures under /api/files/ live; empty for none.
  std::string filesDir;
  int64_t tokenLifetimeMs = 30LL * 24 * 3600 * 1000;
  size_t postsPerMinute = 6;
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

class Site {
 public:
  Site(Store& store, SiteConfig config);
  HttpResponse handle(const HttpRequest& request);
  // The answer for a request the server library refused before routing (413, 400).
  HttpResponse refusedEarly(const HttpRequest& request, int status);

 private:
  HttpResponse route(const HttpRequest& request, const std::vector<std::string>& segments);
  HttpResponse login(const HttpRequest& request);
  HttpResponse postScore(const HttpRequest& request);
  HttpResponse readLeaderboard(const HttpRequest& request);
  HttpResponse signOut(const HttpRequest& request);
  HttpResponse profile(const std::string& name);
  HttpResponse home();
  HttpResponse signUp(const HttpRequest& request);
  HttpResponse health();
  // The player's network address, for the per-address limits.
  std::string clientAddress(const HttpRequest& request) const;
  // The account behind the request's bearer token, or the 401 to send.
  std::optional<int64_t> authenticate(const HttpRequest& request, HttpResponse& refusal);
  std::string topJson(const std::shared_ptr<const std::vector<LeaderEntry>>& top);

  Store& store_;
  SiteConfig config_;
  std::unique_ptr<Limit> posts_;
  std::unique_ptr<Limit> signUps_;
  SignInThrottle signIns_;
  std::mutex topTextMutex_;
  std::shared_ptr<const std::vector<LeaderEntry>> topTextFor_;
  std::string topText_;
};

// Answers an error with its short French sentence as a plain-text body: the game
// shows a failed call as "HTTP ", the status and the body, so the player reads
// the sentence itself.
HttpResponse textError(int status, std::string_view text);
// An amount of bytes as the site's texts write it: "16 Kio".
std::string kibibytes(size_t bytes);

}  // namespace olvane::site

// Counting limits over a sliding window: at most `max` events per key within the
// last `window`. Score posts per account and sign-in attempts use them.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace olvane::site {

class SlidingLimit {
 public:
  SlidingLimit(size_t max, int64_t windowMs) : max_(max), windowMs_(windowMs) {}

  // Counts one event for `key` at `nowMs` when the key is under its limit, and says
  // whether it was allowed. Refused events are not counted.
  bool take(const std::string& key, int64_t nowMs);
  // Whether one more event would be allowed now, without counting it.
  bool wouldAllow(const std::string& key, int64_t nowMs);
  // Counts an event whether or not the key is over its limit.
  void record(const std::string& key, int64_t nowMs);
  // Forgets every event of `key`.
  void clear(const std::string& key);
  // How many keys hold events (old ones are swept as the map grows).
  size_t keys();

 private:
  void expire(std::deque<int64_t>& events, int64_t nowMs) const;
  void sweep(int64_t nowMs);

  size_t max_;
  int64_t windowMs_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<int64_t>> events_;
  size_t sweepAt_ = 1024;
};

// Sign-in throttling: failed attempts per account name, and attempts of any kind
// per network address, each over its own window.
struct SignInLimits {
  size_t failuresPerAccount = 10;
  int64_t accountWindowMs = 15 * 60 * 1000;
  size_t attemptsPerAddress = 30;
  int64_t addressWindowMs = 60 * 1000;
};

class SignInThrottle {
 public:
  explicit SignInThrottle(const SignInLimits& limits)
      : accountFailures_(limits.failuresPerAccount, limits.accountWindowMs),
        addressAttempts_(limits.attemptsPerAddress, limits.addressWindowMs) {}

  // Whether an attempt may be checked at all; counts it against the address.
  bool admit(const std::string& account, const std::string& address, int64_t nowMs);
  void failed(const std::string& account, int64_t nowMs);
  void succeeded(const std::string& account);

 private:
  SlidingLimit accountFailures_;
  SlidingLimit addressAttempts_;
};

}  // namespace olvane::site

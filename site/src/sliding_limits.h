// Counting limits over a sliding window: at most `max` events per key within the
// last `window`. Score posts per account and sign-in attempts use them. One site
// process keeps them in memory (SlidingLimit); processes that share a database
// count in it instead (pg_limit.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace olvane::site {

class Limit {
 public:
  virtual ~Limit() = default;
  // Counts one event for `key` at `nowMs` when the key is under its limit, and says
  // whether it was allowed. Refused events are not counted.
  virtual bool take(const std::string& key, int64_t nowMs) = 0;
  // Whether one more event would be allowed now, without counting it.
  virtual bool wouldAllow(const std::string& key, int64_t nowMs) = 0;
  // Counts an event whether or not the key is over its limit.
  virtual void record(const std::string& key, int64_t nowMs) = 0;
  // Forgets every event of `key`.
  virtual void clear(const std::string& key) = 0;
};

// Makes the limit named `kind` (posts, sign-ups...): `max` events per `windowMs`.
using LimitFactory =
    std::function<std::unique_ptr<Limit>(std::string_view kind, size_t max, int64_t windowMs)>;

class SlidingLimit : public Limit {
 public:
  SlidingLimit(size_t max, int64_t windowMs) : max_(max), windowMs_(windowMs) {}

  bool take(const std::string& key, int64_t nowMs) override;
  bool wouldAllow(const std::string& key, int64_t nowMs) override;
  void record(const std::string& key, int64_t nowMs) override;
  void clear(const std::string& key) override;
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

// The factory of one process on its own: limits kept in its memory.
std::unique_ptr<Limit> inMemoryLimit(std::string_view kind, size_t max, int64_t windowMs);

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
  explicit SignInThrottle(const SignInLimits& limits) : SignInThrottle(limits, inMemoryLimit) {}
  SignInThrottle(const SignInLimits& limits, const LimitFactory& make)
      : accountFailures_(
            make("sign-in-failures", limits.failuresPerAccount, limits.accountWindowMs)),
        addressAttempts_(
            make("sign-in-attempts", limits.attemptsPerAddress, limits.addressWindowMs)) {}

  // Whether an attempt may be checked at all; counts it against the address.
  bool admit(const std::string& account, const std::string& address, int64_t nowMs);
  void failed(const std::string& account, int64_t nowMs);
  void succeeded(const std::string& account);

 private:
  std::unique_ptr<Limit> accountFailures_;
  std::unique_ptr<Limit> addressAttempts_;
};

}  // namespace olvane::site

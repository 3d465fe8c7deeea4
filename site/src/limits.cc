/*
 * Holds a queue of event times per key, oldest first, and drops from its front those that have
 * left the window before comparing the count with the maximum. The public methods of SlidingLimit
 * take the lock themselves; expire and sweep expect it held. SignInThrottle pairs two such limits:
 * an attempt is spent on the address first, and the account is only looked at, since its count
 * moves later, once the password's outcome is known.
 */
#include "site/src/limits.h"

#include <algorithm>
#include <iterator>

namespace olvane::site {

// An event exactly one window old is gone: with a window of 60000, at 100000 the one from 40000 is
// dropped.
void SlidingLimit::expire(std::deque<int64_t>& list, int64_t nowMs) const {
  while (!list.empty() && list.front() <= nowMs - windowMs) list.pop_front();
}

void SlidingLimit::sweep(int64_t nowMs) {
  if (events.size() < sweepAt) return;
  for (auto it = events.begin(); it != events.end();) {
    expire(it->second, nowMs);
    it = it->second.empty() ? events.erase(it) : std::next(it);
  }
  // Doubling what survived spreads the cost of full sweeps: with 3000 keys left, the next waits
  // for 6000.
  sweepAt = std::max<size_t>(1024, events.size() * 2);
}

bool SlidingLimit::take(const std::string& key, int64_t nowMs) {
  std::lock_guard lock(mutex);
  sweep(nowMs);
  auto& list = events[key];
  expire(list, nowMs);
  if (list.size() >= max) return false;
  list.push_back(nowMs);
  return true;
}

bool SlidingLimit::wouldAllow(const std::string& key, int64_t nowMs) {
  std::lock_guard lock(mutex);
  auto found = events.find(key);
  if (found == events.end()) return true;
  expire(found->second, nowMs);
  return found->second.size() < max;
}

void SlidingLimit::record(const std::string& key, int64_t nowMs) {
  std::lock_guard lock(mutex);
  sweep(nowMs);
  auto& list = events[key];
  expire(list, nowMs);
  list.push_back(nowMs);
  // Keeps the newest `max` events, enough to refuse the key while bounding its queue.
  if (list.size() > max) list.pop_front();
}

void SlidingLimit::clear(const std::string& key) {
  std::lock_guard lock(mutex);
  events.erase(key);
}

size_t SlidingLimit::keys() {
  std::lock_guard lock(mutex);
  return events.size();
}

bool SignInThrottle::admit(const std::string& account, const std::string& address, int64_t nowMs) {
  if (!addressAttempts.take(address, nowMs)) return false;
  return accountFailures.wouldAllow(account, nowMs);
}

void SignInThrottle::failed(const std::string& account, int64_t nowMs) {
  accountFailures.record(account, nowMs);
}

void SignInThrottle::succeeded(const std::string& account) { accountFailures.clear(account); }

}  // namespace olvane::site

/*
 * Counts events per key over a moving window and throttles sign-ins with two such counts. Each key
 * has a queue of times, oldest first, whose expired front is dropped before its length is compared
 * with the limit.
 */
#include "site/src/sliding_limits.h"

#include <algorithm>
#include <iterator>

namespace olvane::site {

// An event exactly one window old is out: with 60000 ms, one at 1000 goes at 61000. The scan stops
// at the first time still inside.
void SlidingLimit::expire(std::deque<int64_t>& list, int64_t nowMs) const {
  while (!list.empty() && list.front() <= nowMs - windowMs_) list.pop_front();
}

void SlidingLimit::sweep(int64_t nowMs) {
  if (events_.size() < sweepAt_) return;
  for (auto it = events_.begin(); it != events_.end();) {
    expire(it->second, nowMs);
    it = it->second.empty() ? events_.erase(it) : std::next(it);
  }
  // If 3000 keys are left, the next full pass waits for 6000, which spreads its cost over many new
  // keys.
  sweepAt_ = std::max<size_t>(1024, events_.size() * 2);
}

bool SlidingLimit::take(const std::string& key, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  sweep(nowMs);
  auto& list = events_[key];
  expire(list, nowMs);
  if (list.size() >= max_) return false;
  list.push_back(nowMs);
  return true;
}

bool SlidingLimit::wouldAllow(const std::string& key, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  auto found = events_.find(key);
  if (found == events_.end()) return true;
  expire(found->second, nowMs);
  return found->second.size() < max_;
}

void SlidingLimit::record(const std::string& key, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  sweep(nowMs);
  auto& list = events_[key];
  expire(list, nowMs);
  list.push_back(nowMs);
  // Dropping the oldest keeps the queue at max_ while the newest failures prolong the block.
  if (list.size() > max_) list.pop_front();
}

void SlidingLimit::clear(const std::string& key) {
  std::lock_guard lock(mutex_);
  events_.erase(key);
}

size_t SlidingLimit::keys() {
  std::lock_guard lock(mutex_);
  return events_.size();
}

std::unique_ptr<Limit> inMemoryLimit(std::string_view /*kind*/, size_t max, int64_t windowMs) {
  return std::make_unique<SlidingLimit>(max, windowMs);
}

bool SignInThrottle::admit(const std::string& account, const std::string& address, int64_t nowMs) {
  // The address is charged first, so an attempt refused for its account still counts here.
  if (!addressAttempts_->take(address, nowMs)) return false;
  return accountFailures_->wouldAllow(account, nowMs);
}

void SignInThrottle::failed(const std::string& account, int64_t nowMs) {
  accountFailures_->record(account, nowMs);
}

void SignInThrottle::succeeded(const std::string& account) { accountFailures_->clear(account); }

}  // namespace olvane::site

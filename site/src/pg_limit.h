// A sliding-window limit counted in PostgreSQL, so that every site process on the
// database sees the same events: one row per limit and key holds the moments of
// its recent events, and each call is one statement that locks that row, so two
// processes counting the same key at once wait for each other instead of both
// slipping under the limit.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "site/src/pg.h"
#include "site/src/sliding_limits.h"

namespace olvane::site {

class PgLimit : public Limit {
 public:
  PgLimit(PgPool& pool, std::string kind, size_t max, int64_t windowMs)
      : pool_(pool), kind_(std::move(kind)), max_(max), windowMs_(windowMs) {}

  bool take(const std::string& key, int64_t nowMs) override;
  bool wouldAllow(const std::string& key, int64_t nowMs) override;
  void record(const std::string& key, int64_t nowMs) override;
  void clear(const std::string& key) override;

  struct Event {
    std::string key;
    int64_t atMs = 0;
  };
  // Takes each event in turn inside the caller's transaction on `connection`, so
  // that the counts commit with what they allowed: whether each was allowed.
  std::vector<bool> takeEach(PgConnection& connection, const std::vector<Event>& events);
  // Now and then, removes the rows whose every event is out of the window.
  void sweepNowAndThen(int64_t nowMs);

 private:
  PgPool& pool_;
  std::string kind_;
  int64_t max_;
  int64_t windowMs_;
  std::atomic<uint64_t> calls_ = 0;
};

// Counts the items of a batch against their limits inside the batch's transaction
// on `connection`, in the order they came: each item whose account is known
// (`accountId` not 0) and that has a `limit` (a PgLimit) learns whether it is
// `tooMany`. Refused items are not counted.
template <typename Item>
void countAgainstLimits(PgConnection& connection, const std::vector<Item*>& batch) {
  std::map<PgLimit*, std::vector<Item*>> byLimit;
  for (Item* item : batch) {
    item->tooMany = false;
    if (item->limit != nullptr && item->accountId != 0) {
      byLimit[static_cast<PgLimit*>(item->limit)].push_back(item);
    }
  }
  for (auto& [limit, items] : byLimit) {
    std::vector<PgLimit::Event> events;
    for (const Item* item : items) events.push_back({std::to_string(item->accountId), item->nowMs});
    auto allowed = limit->takeEach(connection, events);
    for (size_t i = 0; i < items.size(); ++i) items[i]->tooMany = !allowed[i];
  }
}

}  // namespace olvane::site

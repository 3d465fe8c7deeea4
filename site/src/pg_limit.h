// A sliding-window limit counted in PostgreSQL, so that every site process on the
// database sees the same events: one row per limit and key holds the moments of
// its recent events, and each call is one statement that locks that row, so two
// processes counting the same key at once wait for each other instead of both
// slipping under the limit.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "site/src/limits.h"
#include "site/src/pg.h"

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

}  // namespace olvane::site

#include "site/src/pg_limit.h"

#include <string_view>
#include <unordered_map>

#include "site/src/pg_arrays.h"

namespace olvane::site {

namespace {

// The events of the row still inside the window ($3: now, $4: window).
#define KEPT "ARRAY(SELECT e FROM unnest(l.events) AS e WHERE e > $3::bigint - $4::bigint)"

// The same, for the moment of the event being counted.
#define KEPT_AT \
  "ARRAY(SELECT e FROM unnest(l.events) AS e WHERE e > excluded.events[1] - $4::bigint)"

// One event for each key of $2, at the moment of the same rank in $3, kept when
// the key is under its limit ($5); a statement may hold a key only once.
const PgQuery kTake = {"limit_take",
                       "INSERT INTO limit_events AS l (kind, key, events, allowed) "
                       "SELECT $1, u.key, ARRAY[u.at], $5::bigint > 0 "
                       "FROM unnest($2::text[], $3::bigint[]) AS u(key, at) "
                       "ON CONFLICT (kind, key) DO UPDATE SET "
                       "events = CASE WHEN cardinality(" KEPT_AT ") < $5::bigint THEN " KEPT_AT
                       " || excluded.events[1] ELSE " KEPT_AT
                       " END, "
                       "allowed = cardinality(" KEPT_AT
                       ") < $5::bigint "
                       "RETURNING key, allowed"};

const PgQuery kRecord = {
    "limit_record",
    "INSERT INTO limit_events AS l (kind, key, events) VALUES ($1, $2, ARRAY[$3::bigint]) "
    "ON CONFLICT (kind, key) DO UPDATE SET "
    "events = (" KEPT " || $3::bigint)[greatest(1, cardinality(" KEPT ") + 2 - $5::bigint):]"};

const PgQuery kCount = {"limit_count",
                        "SELECT count(*) FROM limit_events AS l, unnest(l.events) AS e "
                        "WHERE l.kind = $1 AND l.key = $2 AND e > $3::bigint - $4::bigint"};

const PgQuery kClear = {"limit_clear", "DELETE FROM limit_events WHERE kind = $1 AND key = $2"};

const PgQuery kSweep = {
    "limit_sweep",
    "DELETE FROM limit_events WHERE kind = $1 AND events[cardinality(events)] <= $2::bigint - "
    "$3::bigint"};

#undef KEPT
#undef KEPT_AT

// Calls between two sweeps of a limit's old rows.
constexpr uint64_t kSweepEvery = 4096;

}  // namespace

bool PgLimit::take(const std::string& key, int64_t nowMs) {
  sweepNowAndThen(nowMs);
  return takeEach(*pool_.lease(), {{key, nowMs}})[0];
}

std::vector<bool> PgLimit::takeEach(PgConnection& connection, const std::vector<Event>& events) {
  // One statement may touch a row only once: a key's second event goes in the
  // next statement, and so on.
  std::vector<bool> allowed(events.size());
  std::vector<size_t> pending(events.size());
  for (size_t i = 0; i < events.size(); ++i) pending[i] = i;
  while (!pending.empty()) {
    std::unordered_map<std::string_view, size_t> round;
    std::vector<std::string_view> keys;
    std::vector<int64_t> moments;
    std::vector<size_t> later;
    for (size_t i : pending) {
      if (!round.try_emplace(events[i].key, i).second) {
        later.push_back(i);
        continue;
      }
      keys.push_back(events[i].key);
      moments.push_back(events[i].atMs);
    }
    auto rows = connection.run(kTake, {kind_, pgArray(keys), pgArray(moments), windowMs_, max_});
    for (int row = 0; row < rows.rows(); ++row) {
      allowed[round.at(rows.text(row, 0))] = rows.boolean(row, 1);
    }
    pending.swap(later);
  }
  return allowed;
}

bool PgLimit::wouldAllow(const std::string& key, int64_t nowMs) {
  auto connection = pool_.lease();
  return connection->run(kCount, {kind_, key, nowMs, windowMs_}).integer(0, 0) < max_;
}

void PgLimit::record(const std::string& key, int64_t nowMs) {
  sweepNowAndThen(nowMs);
  auto connection = pool_.lease();
  connection->run(kRecord, {kind_, key, nowMs, windowMs_, max_});
}

void PgLimit::clear(const std::string& key) { pool_.lease()->run(kClear, {kind_, key}); }

void PgLimit::sweepNowAndThen(int64_t nowMs) {
  if (calls_++ % kSweepEvery != kSweepEvery - 1) return;
  pool_.lease()->run(kSweep, {kind_, nowMs, windowMs_});
}

}  // namespace olvane::site

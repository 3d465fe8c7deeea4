#include "site/src/pg_limit.h"

namespace olvane::site {

namespace {

// The events of the row still inside the window ($3: now, $4: window).
#define KEPT "ARRAY(SELECT e FROM unnest(l.events) AS e WHERE e > $3::bigint - $4::bigint)"

constexpr PgQuery kTake = {"limit_take",
                           "INSERT INTO limit_events AS l (kind, key, events, allowed) "
                           "VALUES ($1, $2, ARRAY[$3::bigint], $5::bigint > 0) "
                           "ON CONFLICT (kind, key) DO UPDATE SET "
                           "events = CASE WHEN cardinality(" KEPT ") < $5::bigint THEN " KEPT
                           " || $3::bigint ELSE " KEPT
                           " END, "
                           "allowed = cardinality(" KEPT
                           ") < $5::bigint "
                           "RETURNING allowed"};

constexpr PgQuery kRecord = {
    "limit_record",
    "INSERT INTO limit_events AS l (kind, key, events) VALUES ($1, $2, ARRAY[$3::bigint]) "
    "ON CONFLICT (kind, key) DO UPDATE SET "
    "events = (" KEPT " || $3::bigint)[greatest(1, cardinality(" KEPT ") + 2 - $5::bigint):]"};

constexpr PgQuery kCount = {"limit_count",
                            "SELECT count(*) FROM limit_events AS l, unnest(l.events) AS e "
                            "WHERE l.kind = $1 AND l.key = $2 AND e > $3::bigint - $4::bigint"};

constexpr PgQuery kClear = {"limit_clear", "DELETE FROM limit_events WHERE kind = $1 AND key = $2"};

constexpr PgQuery kSweep = {
    "limit_sweep",
    "DELETE FROM limit_events WHERE kind = $1 AND events[cardinality(events)] <= $2::bigint - "
    "$3::bigint"};

#undef KEPT

// Calls between two sweeps of a limit's old rows.
constexpr uint64_t kSweepEvery = 4096;

}  // namespace

bool PgLimit::take(const std::string& key, int64_t nowMs) {
  auto connection = pool_.lease();
  sweepNowAndThen(*connection, nowMs);
  return connection->run(kTake, {kind_, key, nowMs, windowMs_, max_}).boolean(0, 0);
}

bool PgLimit::wouldAllow(const std::string& key, int64_t nowMs) {
  auto connection = pool_.lease();
  return connection->run(kCount, {kind_, key, nowMs, windowMs_}).integer(0, 0) < max_;
}

void PgLimit::record(const std::string& key, int64_t nowMs) {
  auto connection = pool_.lease();
  sweepNowAndThen(*connection, nowMs);
  connection->run(kRecord, {kind_, key, nowMs, windowMs_, max_});
}

void PgLimit::clear(const std::string& key) { pool_.lease()->run(kClear, {kind_, key}); }

void PgLimit::sweepNowAndThen(PgConnection& connection, int64_t nowMs) {
  if (calls_++ % kSweepEvery != kSweepEvery - 1) return;
  connection.run(kSweep, {kind_, nowMs, windowMs_});
}

}  // namespace olvane::site

// Copies a database the benchmark filled (olvane-site-fill), saved games included,
// into an empty PostgreSQL, so that both stores run the same loads on the same accounts.
//   olvane-site-fill-postgres SQLITE_FILE CONNINFO
#include <iostream>
#include <string>
#include <vector>

#include "site/src/pg.h"
#include "site/src/pg_arrays.h"
#include "site/src/pg_schema.h"
#include "site/src/sqlite.h"

namespace {

using olvane::site::PgConnection;
using olvane::site::PgQuery;
using olvane::site::Statement;

// Rows go over in chunks, each column as one array.
constexpr size_t kChunk = 5000;

// Runs `insert` with one array per column, for each chunk of rows from `rows`.
void copyRows(Statement rows, int columns, PgConnection& target, const PgQuery& insert) {
  // Indexed by column first, then by row, because each column is sent as one array. `columns` must
  // match both the SELECT list and the arrays that `insert` unnests.
  std::vector<std::vector<std::string>> chunk(columns);
  auto flush = [&] {
    // Nothing is left over when the table is empty or its row count is a multiple of kChunk; the
    // last flush then sends no statement.
    if (chunk[0].empty()) return;
    std::vector<olvane::site::PgParam> arrays;
    for (auto& column : chunk) arrays.emplace_back(olvane::site::pgArray(column));
    target.run(insert, arrays);
    for (auto& column : chunk) column.clear();
  };
  while (rows.step()) {
    // Every value travels as text, numbers included; the casts in the INSERT give the columns
    // their types back.
    for (int i = 0; i < columns; ++i) chunk[i].push_back(rows.text(i));
    if (chunk[0].size() == kChunk) flush();
  }
  // Sends the last, shorter chunk: 12,000 rows go as 5000, 5000 and 2000.
  flush();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace olvane::site;
  if (argc != 3) {
    std::cerr << "usage: olvane-site-fill-postgres SQLITE_FILE CONNINFO\n";
    return 2;
  }
  PgConnection target(argv[2]);
  // The tables must exist before the copy starts, so the schema is brought up to date ahead of the
  // transaction.
  if (auto schema = bringSchemaUpToDate(target); !schema) {
    std::cerr << schema.error() << "\n";
    return 1;
  }
  SqliteDatabase source(argv[1], false);
  PgTransaction transaction(target);
  // Accounts go first, since tokens and saves refer to them by id. The columns not listed, such as
  // the avatar and posted_at, take their defaults.
  copyRows(source.prepare("SELECT id, name, display_name, password_hash, total, score, reached_at, "
                          "created_at FROM accounts ORDER BY id"),
           8, target,
           {"copy_accounts",
            "INSERT INTO accounts (id, name, display_name, password_hash, total, score, "
            "reached_at, created_at) SELECT * FROM unnest($1::bigint[], $2::text[], $3::text[], "
            "$4::text[], $5::float8[], $6::float8[], $7::bigint[], $8::bigint[])"});
  copyRows(source.prepare("SELECT hash, account_id, expires_at FROM tokens"), 3, target,
           {"copy_tokens",
            "INSERT INTO tokens (hash, account_id, expires_at) "
            "SELECT * FROM unnest($1::text[], $2::bigint[], $3::bigint[])"});
  // Saves keep their ids, so the numbering save.lua relies on also holds in PostgreSQL.
  copyRows(source.prepare("SELECT id, account_id, saved_at, device, earned, this_life, rep, "
                          "rebirths, trophies, duels_won, played_at, kept_at, record FROM saves"),
           13, target,
           {"copy_saves",
            "INSERT INTO saves (id, account_id, saved_at, device, earned, this_life, rep, "
            "rebirths, trophies, duels_won, played_at, kept_at, record) SELECT * FROM "
            "unnest($1::bigint[], $2::bigint[], $3::bigint[], $4::text[], $5::float8[], "
            "$6::float8[], $7::float8[], $8::float8[], $9::bigint[], $10::float8[], "
            "$11::float8[], $12::bigint[], $13::text[])"});
  // Rows inserted with explicit ids do not advance the sequence. With 100,000 accounts numbered
  // from 1, this makes the next one 100,001 instead of a clash with an existing id. For an empty
  // table max(id) is null, and setval then leaves the sequence alone.
  target.exec("SELECT setval(pg_get_serial_sequence('accounts', 'id'), max(id)) FROM accounts");
  target.exec("SELECT setval(pg_get_serial_sequence('saves', 'id'), max(id)) FROM saves");
  transaction.commit();
  // Gives the planner statistics on the copied rows, so that a benchmark does not start with plans
  // made for empty tables.
  target.exec("ANALYZE");
  std::cout << "copied " << argv[1] << " into PostgreSQL\n";
  return 0;
}

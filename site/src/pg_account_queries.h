// The statements the PostgreSQL store runs on accounts, tokens and the board.
// Names compare without letter case for A-Z only, as the SQLite store has them.
// Every change to the board is announced on its channel in the transaction that
// makes it (pg_board_sync.h).
#pragma once

#include <string>

#include "site/src/account_rows.h"
#include "site/src/pg.h"

namespace olvane::site {

inline const std::string kBoardChannel = "olvane_board";

namespace account_sql {
inline const std::string kByName = "lower(name COLLATE \"C\") = lower($1::text COLLATE \"C\")";
inline const std::string kAnnounce = "pg_notify('" + kBoardChannel + "', ";
}  // namespace account_sql

// The account holding a name's key ($2), or named exactly so ($1) when an older
// account holds that key: both sign in by the name they always had.
inline const PgQuery kByName = {
    "by_name", accountQuery("name_key = $2 OR " + account_sql::kByName + " ORDER BY " +
                            account_sql::kByName + " DESC LIMIT 1")};
inline const PgQuery kByEmail = {
    "by_email", accountQuery("lower(email COLLATE \"C\") = lower($1::text COLLATE \"C\")")};
inline const PgQuery kById = {"by_id", accountQuery("id = $1")};

// Each post's account, by its id or by the holder of its token ($1, $2 and $3:
// ids, token hashes and moments, one each per post), with the post's rank after
// the account's columns.
inline const PgQuery kLockForScores = {
    "lock_for_scores",
    "SELECT a.id, a.name, coalesce(a.email, ''), a.display_name, a.avatar_url, "
    "a.password_hash, a.total, a.score, a.posted_at, a.created_at, u.post "
    "FROM unnest($1::bigint[], $2::text[], $3::bigint[]) WITH ORDINALITY AS u(id, hash, at, post) "
    "JOIN accounts AS a ON a.id = coalesce(u.id, (SELECT t.account_id FROM tokens AS t "
    "WHERE t.hash = u.hash AND t.expires_at > u.at)) "
    "ORDER BY a.id FOR UPDATE OF a"};
inline const PgQuery kWriteScores = {
    "write_scores",
    "UPDATE accounts AS a SET total = u.total, score = u.score, posted_at = u.posted, "
    "reached_at = coalesce(u.reached, a.reached_at) "
    "FROM unnest($1::bigint[], $2::float8[], $3::float8[], $4::bigint[], $5::bigint[]) "
    "AS u(id, total, score, posted, reached) WHERE a.id = u.id"};
inline const PgQuery kLastReset = {"last_reset", std::string(kLastResetQuery)};
inline const PgQuery kAnnounce = {"announce", "SELECT " + account_sql::kAnnounce + "$1)"};

// A new account is announced placed with no score, at its creation. A name or an
// e-mail address already taken makes nothing and answers no row.
inline const PgQuery kCreate = {
    "create_account",
    "WITH made AS (INSERT INTO accounts (name, email, display_name, avatar_url, password_hash, "
    "reached_at, created_at, name_key) VALUES ($1, $2, $3, $4, $5, $6, $6, $7) "
    "ON CONFLICT DO NOTHING RETURNING id) "
    "SELECT id, " +
        account_sql::kAnnounce + "'p ' || id || ' 0 ' || $6::bigint) FROM made"};
inline const PgQuery kSetPassword = {
    "set_password",
    "UPDATE accounts SET password_hash = $2 WHERE " + account_sql::kByName + " RETURNING id"};
inline const PgQuery kEndTokensOf = {"end_tokens_of", "DELETE FROM tokens WHERE account_id = $1"};
// A changed name or picture may show in the top: announced only when an account changed.
inline const PgQuery kSetProfile = {
    "set_profile",
    "WITH changed AS (UPDATE accounts SET display_name = $2, avatar_url = $3 WHERE " +
        account_sql::kByName + " RETURNING id) SELECT " + account_sql::kAnnounce +
        "'t') FROM changed"};

inline const PgQuery kAddToken = {
    "add_token", "INSERT INTO tokens (hash, account_id, expires_at) VALUES ($1, $2, $3)"};
// The owners of the tokens whose hashes are in $1, each checked at the moment of
// the same rank in $2, with that rank.
inline const PgQuery kTokenOwners = {
    "token_owners",
    "SELECT u.asked, t.account_id FROM unnest($1::text[], $2::bigint[]) "
    "WITH ORDINALITY AS u(hash, at, asked) "
    "JOIN tokens AS t ON t.hash = u.hash AND t.expires_at > u.at"};
inline const PgQuery kRevokeToken = {"revoke_token", "DELETE FROM tokens WHERE hash = $1"};
inline const PgQuery kDropExpired = {"drop_expired", "DELETE FROM tokens WHERE expires_at <= $1"};

inline const PgQuery kTop = {"top", topQuery("$1")};
inline const PgQuery kCount = {"count_accounts", "SELECT count(*) FROM accounts"};
inline const PgQuery kPlaces = {"places", std::string(kPlacesQuery)};
inline const PgQuery kLockAll = {"lock_all", "SELECT id FROM accounts ORDER BY id FOR UPDATE"};
inline const PgQuery kAddReset = {"add_reset", "INSERT INTO resets (at) VALUES ($1)"};
inline const PgQuery kZeroScores = {"zero_scores",
                                    "UPDATE accounts SET score = 0, reached_at = $1"};

}  // namespace olvane::site

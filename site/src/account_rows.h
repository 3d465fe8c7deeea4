// What both stores do alike with an account, whatever their SQL dialect: the
// columns they read it from, how such a row becomes an Account, the board's order,
// how a lookup tells an e-mail address from a name, and when a reset happens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "site/src/store.h"

namespace olvane::site {

// An account's columns, in the order readAccount takes them.
inline constexpr std::string_view kAccountColumns =
    "id, name, coalesce(email, ''), display_name, avatar_url, password_hash, total, score, "
    "posted_at, created_at";
// How many of them there are: a query may add its own columns after them.
inline constexpr int kAccountColumnCount = 10;

// The board's order, as the in-memory ranking keeps it (leaderboard.h): a higher
// score first, then the one that reached it earlier, then the older account.
inline constexpr std::string_view kBoardOrder = "score DESC, reached_at, id";

// Every account's place, for a new in-memory ranking.
inline constexpr std::string_view kPlacesQuery = "SELECT id, score, reached_at FROM accounts";
// The moment of the last leaderboard reset, 0 before any.
inline constexpr std::string_view kLastResetQuery = "SELECT coalesce(max(at), 0) FROM resets";

// "SELECT <the account's columns> FROM accounts WHERE <where>".
std::string accountQuery(std::string_view where);
// The first accounts in the board's order, as many as the parameter `limit` names
// ("?1", "$1"), with what the leaderboard shows of each.
std::string topQuery(std::string_view limit);

// An account read from the current row of `row`, which answers integer(column),
// text(column) and real(column) from 0.
template <typename Row>
Account readAccount(const Row& row) {
  Account account;
  account.id = row.integer(0);
  account.name = row.text(1);
  account.email = row.text(2);
  account.displayName = row.text(3);
  account.avatarUrl = row.text(4);
  account.passwordHash = row.text(5);
  account.total = row.real(6);
  account.score = row.real(7);
  account.postedAt = row.integer(8);
  account.createdAt = row.integer(9);
  return account;
}

// A sign-in by e-mail address rather than by name: names hold no @.
bool meansEmail(std::string_view nameOrEmail);

// A reset's moment: now, or just after the last one when the clock went back, so
// that reset moments only move forward.
int64_t nextResetMoment(int64_t nowMs, int64_t lastReset);

}  // namespace olvane::site

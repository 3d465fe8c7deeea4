/*
 * Builds the account queries from the shared column list and board order, inserting `where` and
 * `limit` as they are, so values belong in bound parameters.
 */
#include "site/src/account_rows.h"

#include <algorithm>

namespace olvane::site {

std::string accountQuery(std::string_view where) {
  std::string query = "SELECT ";
  query.append(kAccountColumns).append(" FROM accounts WHERE ").append(where);
  return query;
}

std::string topQuery(std::string_view limit) {
  std::string query = "SELECT name, display_name, avatar_url, score FROM accounts ORDER BY ";
  query.append(kBoardOrder).append(" LIMIT ").append(limit);
  return query;
}

bool meansEmail(std::string_view nameOrEmail) {
  return nameOrEmail.find('@') != std::string_view::npos;
}

// With the last reset at 1000, a clock at 900 or 1000 gives 1001.
int64_t nextResetMoment(int64_t nowMs, int64_t lastReset) { return std::max(nowMs, lastReset + 1); }

}  // namespace olvane::site

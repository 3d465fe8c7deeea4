// Whose each item of a grouped write is, as PostgreSQL's grouped writers (score posts,
// saved games) ask it: one array per question, one element per item, for a query
// that reads them back WITH ORDINALITY.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "site/src/pg.h"
#include "site/src/pg_arrays.h"

namespace olvane::site {

// The item's account id, or for an item known by its token the token's hash, and the
// moment the item was sent. An item known by its token forgets the account an
// earlier attempt found for it: the query finds it again.
template <typename Item>
std::vector<PgParam> ownerLookup(const std::vector<Item*>& batch) {
  std::vector<std::optional<int64_t>> ids;
  std::vector<std::optional<std::string_view>> hashes;
  std::vector<int64_t> moments;
  for (Item* item : batch) {
    bool byToken = !item->tokenHash.empty();
    if (byToken) item->accountId = 0;
    ids.push_back(byToken ? std::nullopt : std::optional(item->accountId));
    hashes.push_back(byToken ? std::optional<std::string_view>(item->tokenHash) : std::nullopt);
    moments.push_back(item->nowMs);
  }
  return {pgArray(ids), pgArray(hashes), pgArray(moments)};
}

}  // namespace olvane::site

#include <gtest/gtest.h>

#include "site/src/ranking.h"
#include "site/src/sqlite_store.h"
#include "site/tests/store_cases.h"
#include "site/tests/store_fixture.h"
#include "site/tests/temp_db.h"

namespace olvane::site {
namespace {

// A fresh file in a folder of its own; each store opened on it is one process.
struct SqliteFactory {
  TempFolder folder;
  std::unique_ptr<Store> open() { return std::make_unique<SqliteStore>(folder.file("site.db")); }
  std::unique_ptr<Limit> limit(Store&, size_t max, int64_t windowMs) {
    return inMemoryLimit("posts", max, windowMs);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreCases, SqliteFactory);

TEST(Ranking, HigherScoresFirstThenWhoReachedItFirstThenTheOlderAccount) {
  Ranking ranking;
  ranking.put(1, 500, 30);
  ranking.put(2, 900, 40);
  ranking.put(3, 500, 20);
  ranking.put(4, 500, 20);
  EXPECT_EQ(ranking.position(2), 1);
  EXPECT_EQ(ranking.position(3), 2);
  EXPECT_EQ(ranking.position(4), 3);
  EXPECT_EQ(ranking.position(1), 4);
  EXPECT_EQ(ranking.position(99), 0);
  ranking.put(1, 1000, 50);
  EXPECT_EQ(ranking.position(1), 1);
  EXPECT_EQ(ranking.position(2), 2);
  EXPECT_EQ(ranking.size(), 4U);
}

TEST_F(SqliteStoreTest, ABackupHoldsEverythingAndOpensOnItsOwn) {
  int64_t a = create("a", "a@example.fr");
  setScore(a, 1234, 2000);
  store_.backupTo(folder_.file("copy.db"));
  SqliteStore copy(folder_.file("copy.db"));
  EXPECT_EQ(copy.findAccount("a@example.fr")->total, 1234);
  EXPECT_EQ(copy.position(a), 1);
}

}  // namespace
}  // namespace olvane::site

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "site/src/ranking.h"
#include "site/src/sqlite_store.h"
#include "site/tests/store_fixture.h"

namespace olvane::site {
namespace {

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

TEST_F(SqliteStoreTest, NamesAreUniqueWithoutLetterCaseAndFoundByNameOrEmail) {
  int64_t id = create("Alice", "alice@example.fr");
  EXPECT_EQ(store_.createAccount({"alice", "", "", "", "h"}, 1), CreateResult::kNameTaken);
  EXPECT_EQ(store_.createAccount({"bob", "ALICE@example.fr", "", "", "h"}, 1),
            CreateResult::kEmailTaken);
  EXPECT_EQ(store_.findAccount("ALICE")->id, id);
  EXPECT_EQ(store_.findAccount("alice@EXAMPLE.fr")->name, "Alice");
  EXPECT_FALSE(store_.findAccount("nobody").has_value());
  // Accounts without an e-mail address do not collide with each other.
  create("bob");
  create("carol");
}

TEST_F(SqliteStoreTest, ValuesThatLookLikeSqlAreStoredAsTheyAre) {
  std::string name = "Robert'); DROP TABLE accounts;--";
  create(name);
  EXPECT_EQ(store_.findAccount(name)->name, name);
  EXPECT_EQ(store_.accountCount(), 1);
}

TEST_F(SqliteStoreTest, TopAndPositionsFollowEveryScoreChange) {
  int64_t a = create("a"), b = create("b"), c = create("c");
  setScore(a, 300, 2000);
  setScore(b, 500, 2001);
  setScore(c, 300, 1999);
  auto top = store_.top(10);
  ASSERT_EQ(top->size(), 3U);
  EXPECT_EQ((*top)[0].name, "b");
  EXPECT_EQ((*top)[1].name, "c");
  EXPECT_EQ((*top)[2].name, "a");
  EXPECT_EQ(store_.position(b), 1);
  EXPECT_EQ(store_.position(c), 2);
  EXPECT_EQ(store_.position(a), 3);
  EXPECT_EQ(store_.top(10), store_.top(10)) << "an unchanged board is the same snapshot";
  setScore(a, 800, 3000);
  EXPECT_EQ((*store_.top(10))[0].name, "a");
  EXPECT_EQ(store_.position(a), 1);
  EXPECT_EQ(store_.top(2)->size(), 2U);
}

TEST_F(SqliteStoreTest, ATopReadWhileScoresChangeIsNeverKeptStale) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(create("p" + std::to_string(i)));
  std::atomic<bool> posting = true;
  std::thread reader([&] {
    while (posting) store_.top(3);
  });
  // Each post takes the lead, so every one of them changes the top being read.
  for (int round = 1; round <= 400; ++round) {
    setScore(ids[round % ids.size()], round, 2000 + round);
  }
  posting = false;
  reader.join();
  auto top = store_.top(3);
  ASSERT_EQ(top->size(), 3U);
  EXPECT_EQ((*top)[0].score, 400);
  EXPECT_EQ((*top)[1].score, 399);
  EXPECT_EQ((*top)[2].score, 398);
}

TEST_F(SqliteStoreTest, TokensExpireAndAreRevokedAndANewPasswordEndsThemAll) {
  int64_t id = create("alice");
  store_.addToken(id, "h1", 5000);
  store_.addToken(id, "h2", 5000);
  EXPECT_EQ(store_.tokenOwner("h1", 4999), id);
  EXPECT_FALSE(store_.tokenOwner("h1", 5000));
  store_.revokeToken("h1");
  EXPECT_FALSE(store_.tokenOwner("h1", 0));
  EXPECT_EQ(store_.tokenOwner("h2", 0), id);
  EXPECT_TRUE(store_.setPasswordHash("alice", "new"));
  EXPECT_FALSE(store_.tokenOwner("h2", 0));
  EXPECT_EQ(store_.findAccount("alice")->passwordHash, "new");
  EXPECT_FALSE(store_.setPasswordHash("nobody", "x"));
}

TEST_F(SqliteStoreTest, AResetZeroesScoresKeepsTotalsAndOnlyMovesForward) {
  int64_t a = create("a");
  store_.changeScore(a, 2000, [](const Account&, int64_t) { return ScoreChange{900, 700}; });
  int64_t first = store_.resetLeaderboard(10'000);
  EXPECT_EQ(first, 10'000);
  auto account = store_.findAccount("a");
  EXPECT_EQ(account->total, 900);
  EXPECT_EQ(account->score, 0);
  auto posted = store_.changeScore(a, 11'000, [](const Account& stored, int64_t lastReset) {
    EXPECT_EQ(lastReset, 10'000) << "the rule is given the reset its transaction sees";
    return ScoreChange{stored.total, stored.score};
  });
  EXPECT_EQ(posted->lastReset, 10'000);
  EXPECT_GT(store_.resetLeaderboard(5'000), first);
}

TEST_F(SqliteStoreTest, ChangesMadeByAnotherProcessAreSeen) {
  int64_t a = create("a");
  create("b");
  setScore(a, 10, 2000);
  {
    SqliteStore maintainer(folder_.file("site.db"));
    maintainer.resetLeaderboard(50'000);
    maintainer.createAccount({"newcomer", "", "", "", "h"}, 60'000);
  }
  int64_t seenScore = -1;
  auto posted = store_.changeScore(a, 70'000, [&](const Account& stored, int64_t) {
    seenScore = stored.score;
    return ScoreChange{stored.total, stored.score};
  });
  EXPECT_EQ(seenScore, 0);
  EXPECT_EQ(posted->lastReset, 50'000);
  EXPECT_EQ(store_.position(store_.findAccount("newcomer")->id), 3);
  EXPECT_EQ((*store_.top(10))[0].score, 0);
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

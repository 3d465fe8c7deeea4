// The cases every store passes, whatever holds it. A test binary instantiates them
// with a factory for its store:
//   struct Factory { Factory();  // a fresh, empty database
//                    std::unique_ptr<Store> open();  // a store on it, as one process
//                    // the post limit a site on `store` counts with
//                    std::unique_ptr<Limit> limit(Store& store, size_t max, int64_t windowMs); };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreCases, Factory);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "site/src/store.h"

namespace olvane::site {

// Waits, a few seconds at most, until `done` holds: another process's change
// reaches this one through the database, a moment after its commit.
inline bool eventually(const std::function<bool()>& done) {
  // 500 waits of 10 ms make about five seconds. The call after the loop catches a change that came
  // during the last wait. The condition runs many times, so it must bear repeating.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Each case gets its own factory and so an empty database. The factory is declared first because
// the store is opened from it and must be destroyed before it. Cases reach the members through
// this-> since the base class depends on the template parameter.
template <typename Factory>
class StoreCases : public testing::Test {
 protected:
  Factory factory_;
  std::unique_ptr<Store> owned_ = factory_.open();
  Store& store_ = *owned_;

  int64_t create(const std::string& name, const std::string& email = "") {
    EXPECT_EQ(store_.createAccount({name, email, "", "", "hash"}, 1000), CreateResult::kCreated);
    return store_.findAccount(name)->id;
  }
  // Overwrites total and score with the same value, whatever was stored. The time is recorded too
  // and decides ties, so cases choose it with care.
  void setScore(int64_t id, double score, int64_t at) {
    store_.changeScore(id, at, [&](const Account&, int64_t) { return ScoreChange{score, score}; });
  }
};

TYPED_TEST_SUITE_P(StoreCases);

TYPED_TEST_P(StoreCases, NamesAreUniqueWithoutLetterCaseAndFoundByNameOrEmail) {
  auto& store = this->store_;
  int64_t id = this->create("Alice", "alice@example.fr");
  EXPECT_EQ(store.createAccount({"alice", "", "", "", "h"}, 1), CreateResult::kNameTaken);
  EXPECT_EQ(store.createAccount({"bob", "ALICE@example.fr", "", "", "h"}, 1),
            CreateResult::kEmailTaken);
  EXPECT_EQ(store.findAccount("ALICE")->id, id);
  EXPECT_EQ(store.findAccount("alice@EXAMPLE.fr")->name, "Alice");
  EXPECT_FALSE(store.findAccount("nobody").has_value());
  // Accounts without an e-mail address do not collide with each other.
  this->create("bob");
  this->create("carol");
  // Every letter's case folds, accented ones too.
  this->create("Élise");
  EXPECT_EQ(store.createAccount({"élise", "", "", "", "h"}, 1), CreateResult::kNameTaken);
  EXPECT_EQ(store.findAccount("ÉLISE")->name, "Élise");
}

TYPED_TEST_P(StoreCases, ValuesThatLookLikeSqlAreStoredAsTheyAre) {
  // The quote and bracket would end a statement built by joining text. Finding the name unchanged
  // and one account still counted shows that it was passed as a value.
  std::string name = "Robert'); DROP TABLE accounts;--";
  this->create(name);
  EXPECT_EQ(this->store_.findAccount(name)->name, name);
  EXPECT_EQ(this->store_.accountCount(), 1);
}

TYPED_TEST_P(StoreCases, TopAndPositionsFollowEveryScoreChange) {
  auto& store = this->store_;
  int64_t a = this->create("a"), b = this->create("b"), c = this->create("c");
  this->setScore(a, 300, 2000);
  this->setScore(b, 500, 2001);
  // c ties with a at 300 but has the earlier time, 1999 against 2000, so it ranks higher although
  // it was written last.
  this->setScore(c, 300, 1999);
  auto top = store.top(10);
  ASSERT_EQ(top->size(), 3U);
  EXPECT_EQ((*top)[0].name, "b");
  EXPECT_EQ((*top)[1].name, "c");
  EXPECT_EQ((*top)[2].name, "a");
  EXPECT_EQ(store.position(b), 1);
  EXPECT_EQ(store.position(c), 2);
  EXPECT_EQ(store.position(a), 3);
  // This compares the pointers, not the entries: repeated reads must share one cached list until
  // something changes.
  EXPECT_EQ(store.top(10), store.top(10)) << "an unchanged board is the same snapshot";
  this->setScore(a, 800, 3000);
  EXPECT_EQ((*store.top(10))[0].name, "a");
  EXPECT_EQ(store.position(a), 1);
  EXPECT_EQ(store.top(2)->size(), 2U);
}

TYPED_TEST_P(StoreCases, ATopReadWhileScoresChangeIsNeverKeptStale) {
  auto& store = this->store_;
  std::vector<int64_t> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(this->create("p" + std::to_string(i)));
  std::atomic<bool> posting = true;
  // The reader keeps refilling the cached top while scores change. The danger is a list read
  // before a change and stored after it, which would then stay. The final read would show such a
  // leftover.
  std::thread reader([&] {
    while (posting) store.top(3);
  });
  // Each post takes the lead, so every one of them changes the top being read.
  for (int round = 1; round <= 400; ++round) {
    this->setScore(ids[round % ids.size()], round, 2000 + round);
  }
  posting = false;
  reader.join();
  auto top = store.top(3);
  ASSERT_EQ(top->size(), 3U);
  // Rounds 398, 399 and 400 went to ids 6, 7 and 0, three different accounts, so none of these
  // scores was overwritten.
  EXPECT_EQ((*top)[0].score, 400);
  EXPECT_EQ((*top)[1].score, 399);
  EXPECT_EQ((*top)[2].score, 398);
}

TYPED_TEST_P(StoreCases, TokensExpireAndAreRevokedAndANewPasswordEndsThemAll) {
  auto& store = this->store_;
  int64_t id = this->create("alice");
  store.addToken(id, "h1", 5000);
  store.addToken(id, "h2", 5000);
  // The expiry time itself is already too late: 4999 is accepted, 5000 is not. The checks after a
  // revocation use time 0, so expiry can't be what refuses the token.
  EXPECT_EQ(store.tokenOwner("h1", 4999), id);
  EXPECT_FALSE(store.tokenOwner("h1", 5000));
  store.revokeToken("h1");
  EXPECT_FALSE(store.tokenOwner("h1", 0));
  EXPECT_EQ(store.tokenOwner("h2", 0), id);
  EXPECT_TRUE(store.setPasswordHash("ALICE", "new"));
  EXPECT_FALSE(store.tokenOwner("h2", 0));
  EXPECT_EQ(store.findAccount("alice")->passwordHash, "new");
  EXPECT_FALSE(store.setPasswordHash("nobody", "x"));
}

TYPED_TEST_P(StoreCases, AResetZeroesScoresKeepsTotalsAndOnlyMovesForward) {
  auto& store = this->store_;
  int64_t a = this->create("a");
  // Total and score differ so that the reset can be seen to clear one and keep the other.
  store.changeScore(a, 2000, [](const Account&, int64_t) { return ScoreChange{900, 700}; });
  int64_t first = store.resetLeaderboard(10'000);
  EXPECT_EQ(first, 10'000);
  auto account = store.findAccount("a");
  EXPECT_EQ(account->total, 900);
  EXPECT_EQ(account->score, 0);
  auto posted = store.changeScore(a, 11'000, [](const Account& stored, int64_t lastReset) {
    EXPECT_EQ(lastReset, 10'000) << "the rule is given the reset its transaction sees";
    return ScoreChange{stored.total, stored.score};
  });
  EXPECT_EQ(posted->lastReset, 10'000);
  // A reset asked for at an earlier time still gets a later value than the first, so a game
  // holding 10,000 can tell that there was another.
  EXPECT_GT(store.resetLeaderboard(5'000), first);
}

TYPED_TEST_P(StoreCases, PostsForOneAccountInOneBatchApplyInTurnAndUnknownAccountsGetNothing) {
  auto& store = this->store_;
  int64_t a = this->create("a");
  std::vector<std::thread> posters;
  for (int i = 0; i < 16; ++i) {
    posters.emplace_back([&] {
      // The rule adds to what it is given, so sixteen posts reach 16 only if each sees the result
      // of the one before. A lost update would leave less.
      store.changeScore(a, 5000, [](const Account& stored, int64_t) {
        return ScoreChange{stored.total + 1, stored.score + 1};
      });
    });
  }
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(store.findAccount("a")->total, 16);
  EXPECT_EQ(store.position(a), 1);
  EXPECT_FALSE(store.changeScore(a + 100, 5000, [](const Account& stored, int64_t) {
    return ScoreChange{stored.total, stored.score};
  }));
}

TYPED_TEST_P(StoreCases, APostByTokenCountsAgainstItsLimitAndAnUnknownTokenChangesNothing) {
  auto& store = this->store_;
  int64_t a = this->create("a");
  int64_t b = this->create("b");
  // Quotes, a backslash, a comma and braces must stay one token hash.
  const std::string hashOfA = "h\"a\\,{}";
  store.addToken(a, hashOfA, 10'000);
  store.addToken(b, "hb", 10'000);
  auto limit = this->factory_.limit(store, 2, 60'000);
  ScoreRule addOne = [](const Account& stored, int64_t) {
    return ScoreChange{stored.total + 1, stored.score + 1};
  };
  // Not a mere check: an accepted post runs addOne and raises the account's total and score.
  auto refusal = [&](std::string_view hash, int64_t at) -> std::optional<PostRefused> {
    auto outcome = store.postScore(hash, at, *limit, addOne);
    if (auto* refused = std::get_if<PostRefused>(&outcome)) return *refused;
    return std::nullopt;
  };
  // Posts that arrive together: three of a's, over its two, and one of b's.
  std::atomic<int> tooMany = 0;
  std::vector<std::thread> posters;
  for (const std::string& hash : {hashOfA, hashOfA, hashOfA, std::string("hb")}) {
    // The hash is copied because the list in the loop header is gone once the loop ends, while the
    // threads may still be running.
    posters.emplace_back([&, hash] { tooMany += refusal(hash, 2000).has_value(); });
  }
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(tooMany, 1);
  EXPECT_EQ(store.findAccount("a")->total, 2);
  EXPECT_EQ(refusal(hashOfA, 3000), PostRefused::kTooManyPosts);
  // Expired, ended or never given: refused, and not counted against b's room.
  EXPECT_EQ(refusal("hb", 10'000), PostRefused::kUnknownToken);
  EXPECT_EQ(refusal("nobody's", 3000), PostRefused::kUnknownToken);
  store.revokeToken("hb");
  EXPECT_EQ(refusal("hb", 3000), PostRefused::kUnknownToken);
  store.addToken(b, "hb2", 10'000);
  auto posted = store.postScore("hb2", 4000, *limit, addOne);
  ASSERT_TRUE(std::holds_alternative<PostedScore>(posted));
  EXPECT_EQ(std::get<PostedScore>(posted).account.total, 2);
  EXPECT_EQ(std::get<PostedScore>(posted).position, 2) << "a reached 2 first";
  EXPECT_EQ(store.findAccount("b")->total, 2);
}

TYPED_TEST_P(StoreCases, ChangesMadeByAnotherProcessAreSeen) {
  auto& store = this->store_;
  int64_t a = this->create("a");
  this->create("b");
  this->setScore(a, 10, 2000);
  int64_t newcomer = 0;
  {
    auto other = this->factory_.open();
    other->resetLeaderboard(50'000);
    other->createAccount({"newcomer", "", "", "", "h"}, 60'000);
    newcomer = other->findAccount("newcomer")->id;
    other->setProfile("b", "Bébert", "");
    other->changeScore(newcomer, 65'000, [](const Account&, int64_t) { return ScoreChange{5, 5}; });
  }
  // Starts at -1 so that the 0 seen later proves the rule ran and read the other store's reset.
  // That read must be right at once, as the change works on the database's current state; only the
  // cached position and top are given time to catch up.
  int64_t seenScore = -1;
  auto posted = store.changeScore(a, 70'000, [&](const Account& stored, int64_t) {
    seenScore = stored.score;
    return ScoreChange{stored.total, stored.score};
  });
  EXPECT_EQ(seenScore, 0);
  EXPECT_EQ(posted->lastReset, 50'000);
  EXPECT_TRUE(eventually([&] { return store.position(newcomer) == 1; }));
  EXPECT_TRUE(eventually([&] { return (*store.top(10))[1].score == 0; }));
  EXPECT_TRUE(eventually([&] {
    auto top = store.top(10);
    return std::any_of(top->begin(), top->end(),
                       [](const LeaderEntry& entry) { return entry.displayName == "Bébert"; });
  })) << "a profile changed elsewhere reaches the cached top";
}

TYPED_TEST_P(StoreCases, AProfileChangeShowsInTheTopAndAnUnknownNameKeepsTheTopAsItWas) {
  auto& store = this->store_;
  this->setScore(this->create("a"), 10, 2000);
  // Once this process has heard back about its own changes, where a store
  // announces them.
  std::shared_ptr<const std::vector<LeaderEntry>> before;
  // Waits until two reads 100 ms apart return the same pointer. Otherwise a late notice of the
  // setup's own changes could replace the list and look like an effect of the unknown name.
  ASSERT_TRUE(eventually([&] {
    before = store.top(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return store.top(10) == before;
  }));
  EXPECT_FALSE(store.setProfile("personne", "Qui", ""));
  EXPECT_EQ(store.top(10), before) << "nothing changed: the same snapshot is handed out";
  // A finds the account a, so profile changes ignore letter case as well. The earlier list stays
  // valid in before while a new one takes its place.
  EXPECT_TRUE(store.setProfile("A", "Alice", "https://example.fr/a.png"));
  auto after = store.top(10);
  ASSERT_EQ(after->size(), 1U);
  EXPECT_EQ((*after)[0].displayName, "Alice");
  EXPECT_EQ((*after)[0].avatarUrl, "https://example.fr/a.png");
}

// Each case must be listed here by name as well as defined above; googletest stops with an error
// when one is missing.
REGISTER_TYPED_TEST_SUITE_P(StoreCases, NamesAreUniqueWithoutLetterCaseAndFoundByNameOrEmail,
                            ValuesThatLookLikeSqlAreStoredAsTheyAre,
                            TopAndPositionsFollowEveryScoreChange,
                            ATopReadWhileScoresChangeIsNeverKeptStale,
                            TokensExpireAndAreRevokedAndANewPasswordEndsThemAll,
                            AResetZeroesScoresKeepsTotalsAndOnlyMovesForward,
                            PostsForOneAccountInOneBatchApplyInTurnAndUnknownAccountsGetNothing,
                            APostByTokenCountsAgainstItsLimitAndAnUnknownTokenChangesNothing,
                            ChangesMadeByAnotherProcessAreSeen,
                            AProfileChangeShowsInTheTopAndAnUnknownNameKeepsTheTopAsItWas);

}  // namespace olvane::site

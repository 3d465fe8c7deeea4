#include "site/src/scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace olvane::site {
namespace {

constexpr int64_t kNow = 1'800'000'000'000;
constexpr int64_t kStep = 120'000;

Account stored(double total, double score, int64_t postedAt, int64_t createdAt = 0) {
  Account account;
  account.id = 1;
  account.total = total;
  account.score = score;
  account.postedAt = postedAt;
  account.createdAt = createdAt;
  return account;
}

TEST(PostCap, TheCeilingGrowsWithTheTimeSinceTheLastPost) {
  CapRule rule;
  struct Case {
    double stored;
    int64_t since;
    double ceiling;
  };
  const Case cases[] = {
      {0, kStep, 1e6 * 1000},    // a new game: the floor, one step
      {5e5, kStep, 1e6 * 1000},  // below the floor counts as the floor
      {1e20, kStep, 1e23},       // one step: a thousand times
      {1e20, 2 * kStep, 1e26},   // two steps
      {1e20, kStep / 2, 1e20 * std::sqrt(1000.0)},
      {1e20, kStep / 12, 1e20 * std::pow(1000.0, 1.0 / 12)},  // ten seconds: a twelfth
      {1e20, 0, 1e20},                                        // back-to-back posts: nothing more
      {1e20, -kStep, 1e20},                                   // a clock set back: nothing more
      {1e20, 1000 * kStep, 1e20 * std::pow(1000.0, 30)},      // a long absence: thirty steps
      {1e300, 30 * kStep, std::numeric_limits<double>::max()},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(postCeiling(rule, c.stored, c.since) / c.ceiling, 1.0, 1e-9)
        << c.stored << " after " << c.since << " ms";
  }
}

TEST(PostCap, AFairGameGoesThroughAndAForgedJumpIsClipped) {
  CapRule rule;
  Account before = stored(1e12, 1e12, kNow - kStep);
  // The simulator's fastest two minutes multiply the total by under 300.
  EXPECT_EQ(scorePost(rule, before, 2.8e14, 0, 0, kNow).total, 2.8e14);
  ScoreChange forged = scorePost(rule, before, 1e300, 0, 0, kNow);
  EXPECT_EQ(forged.total, 1e15);
  EXPECT_EQ(forged.score, 1e15);
}

TEST(PostCap, AFirstPostClimbsForTheTimeSinceTheAccountWasMade) {
  CapRule rule;
  struct Case {
    int64_t age;
    double total;
  };
  const Case cases[] = {
      {0, 1e6},              // signed up and posting at once: the floor
      {kStep, 1e9},          // two minutes later: one step above it
      {10 * kStep, 1e36},    // twenty minutes
      {1000 * kStep, 1e96},  // an old account: thirty steps at most
  };
  for (const auto& c : cases) {
    double total = scorePost(rule, stored(0, 0, 0, kNow - c.age), 1e300, 0, 0, kNow).total;
    EXPECT_NEAR(total / c.total, 1.0, 1e-9) << c.age << " ms";
  }
}

TEST(PostCap, ALowerTotalKeepsTheHigherOne) {
  ScoreChange change = scorePost({}, stored(5000, 4000, kNow - kStep), 10, 0, 0, kNow);
  EXPECT_EQ(change.total, 5000);
  EXPECT_EQ(change.score, 4000);
}

TEST(PostCap, FractionsAreDroppedAsTheGameDoes) {
  EXPECT_EQ(scorePost({}, stored(0, 0, 0), 1234.9, 0, 0, kNow).total, 1234);
}

TEST(Season, OnlyProgressPostedAfterTheGameHeardOfTheResetCounts) {
  const int64_t reset = kNow - 10 * kStep;
  Account before = stored(1000, 0, kNow - kStep);
  // The game has not seen the reset: the total moves, the season's score does not.
  ScoreChange unseen = scorePost({}, before, 5000, 0, reset, kNow);
  EXPECT_EQ(unseen.total, 5000);
  EXPECT_EQ(unseen.score, 0);
  // Once it echoes the reset moment, its progress counts.
  ScoreChange seen =
      scorePost({}, stored(5000, 0, kNow - kStep), 7000, static_cast<double>(reset), reset, kNow);
  EXPECT_EQ(seen.total, 7000);
  EXPECT_EQ(seen.score, 2000);
  // Never reset: every post counts.
  EXPECT_EQ(scorePost({}, before, 5000, 0, 0, kNow).score, 4000);
}

}  // namespace
}  // namespace olvane::site

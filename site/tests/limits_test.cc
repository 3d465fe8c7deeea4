#include "site/src/limits.h"

#include <gtest/gtest.h>

namespace olvane::site {
namespace {

TEST(SlidingLimit, SixPostsAMinuteThenRefusedUntilTheFirstLeavesTheWindow) {
  SlidingLimit posts(6, 60'000);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(posts.take("7", 1'000 + i * 1'000)) << i;
  EXPECT_FALSE(posts.take("7", 30'000));
  EXPECT_FALSE(posts.take("7", 60'999));
  // The first post, at 1,000, is a full minute old at 61,000.
  EXPECT_TRUE(posts.take("7", 61'000));
  EXPECT_FALSE(posts.take("7", 61'500));
}

TEST(SlidingLimit, RefusedEventsDoNotCountAndKeysAreApart) {
  SlidingLimit posts(2, 60'000);
  EXPECT_TRUE(posts.take("a", 0));
  EXPECT_TRUE(posts.take("a", 0));
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(posts.take("a", 10'000));
  EXPECT_TRUE(posts.take("b", 10'000));
  EXPECT_TRUE(posts.take("a", 60'000));
}

TEST(SlidingLimit, OldKeysAreSweptAsTheMapGrows) {
  SlidingLimit posts(1, 1'000);
  for (int i = 0; i < 5'000; ++i) posts.take("key" + std::to_string(i), i * 10);
  EXPECT_LT(posts.keys(), 2'100U);
}

TEST(SignInThrottle, FailuresLockOneAccountAndASuccessClearsThem) {
  SignInThrottle throttle({3, 900'000, 1000, 60'000});
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(throttle.admit("alice", "10.0.0.1", i));
    throttle.failed("alice", i);
  }
  EXPECT_FALSE(throttle.admit("alice", "10.0.0.2", 10));
  EXPECT_TRUE(throttle.admit("bob", "10.0.0.1", 10));
  EXPECT_TRUE(throttle.admit("alice", "10.0.0.1", 900'003));
  throttle.failed("bob", 20);
  throttle.succeeded("bob");
  throttle.failed("bob", 21);
  throttle.failed("bob", 22);
  EXPECT_TRUE(throttle.admit("bob", "10.0.0.1", 23));
}

TEST(SignInThrottle, OneAddressGetsALimitedNumberOfAttemptsAMinute) {
  SignInThrottle throttle({100, 900'000, 5, 60'000});
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(throttle.admit("name" + std::to_string(i), "::1", i));
  EXPECT_FALSE(throttle.admit("other", "::1", 10));
  EXPECT_TRUE(throttle.admit("other", "::2", 10));
  EXPECT_TRUE(throttle.admit("other", "::1", 60'001));
}

}  // namespace
}  // namespace olvane::site

// The cases every kind of limit passes, in memory or in a database. A test binary
// instantiates them with a factory:
//   struct Factory { std::unique_ptr<Limit> make(std::string_view kind, size_t max,
//                                                int64_t windowMs); };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Memory, LimitCases, Factory);
#pragma once

#include <gtest/gtest.h>

#include "site/src/sliding_limits.h"

namespace olvane::site {

// Holds the factory under test, so that the same cases run on every kind of limit a test binary
// supplies.
template <typename Factory>
class LimitCases : public testing::Test {
 protected:
  Factory factory_;
  std::unique_ptr<Limit> make(size_t max, int64_t windowMs) {
    return factory_.make("test", max, windowMs);
  }
  // Passes the kind on, so that the limits a throttle asks for can be kept apart. The returned
  // function points back to the fixture and must not outlive it.
  LimitFactory makeAny() {
    return [this](std::string_view kind, size_t max, int64_t windowMs) {
      return factory_.make(kind, max, windowMs);
    };
  }
};

TYPED_TEST_SUITE_P(LimitCases);

TYPED_TEST_P(LimitCases, SixPostsAMinuteThenRefusedUntilTheFirstLeavesTheWindow) {
  auto posts = this->make(6, 60'000);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(posts->take("7", 1'000 + i * 1'000)) << i;
  EXPECT_FALSE(posts->take("7", 30'000));
  EXPECT_FALSE(posts->take("7", 60'999));
  // The first post, at 1,000, is a full minute old at 61,000.
  EXPECT_TRUE(posts->take("7", 61'000));
  // The post at 2,000 stays in the window until 62,000, so with the one just taken at 61,000 six
  // are counted again.
  EXPECT_FALSE(posts->take("7", 61'500));
}

TYPED_TEST_P(LimitCases, RefusedEventsDoNotCountAndKeysAreApart) {
  auto posts = this->make(2, 60'000);
  EXPECT_TRUE(posts->take("a", 0));
  EXPECT_TRUE(posts->take("a", 0));
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(posts->take("a", 10'000));
  EXPECT_TRUE(posts->take("b", 10'000));
  // Both events at 0 have left by now. Had the ten refusals at 10,000 been counted, this one would
  // be refused too.
  EXPECT_TRUE(posts->take("a", 60'000));
}

TYPED_TEST_P(LimitCases, FailuresLockOneAccountAndASuccessClearsThem) {
  // Three failures per name in 15 minutes, and 1,000 attempts per address in a minute, high enough
  // to stay out of this test.
  SignInThrottle throttle({3, 900'000, 1000, 60'000}, this->makeAny());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(throttle.admit("alice", "10.0.0.1", i));
    throttle.failed("alice", i);
  }
  EXPECT_FALSE(throttle.admit("alice", "10.0.0.2", 10));
  EXPECT_TRUE(throttle.admit("bob", "10.0.0.1", 10));
  // The failures were at 0, 1 and 2, so the last one has left the 900,000 ms window.
  EXPECT_TRUE(throttle.admit("alice", "10.0.0.1", 900'003));
  throttle.failed("bob", 20);
  throttle.succeeded("bob");
  throttle.failed("bob", 21);
  throttle.failed("bob", 22);
  // Two failures since the success. Without the clearing, the one at 20 would make three and lock
  // the name.
  EXPECT_TRUE(throttle.admit("bob", "10.0.0.1", 23));
}

TYPED_TEST_P(LimitCases, OneAddressGetsALimitedNumberOfAttemptsAMinute) {
  // Each attempt uses a new name, so the address is what reaches its limit.
  SignInThrottle throttle({100, 900'000, 5, 60'000}, this->makeAny());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(throttle.admit("name" + std::to_string(i), "::1", i));
  EXPECT_FALSE(throttle.admit("other", "::1", 10));
  EXPECT_TRUE(throttle.admit("other", "::2", 10));
  EXPECT_TRUE(throttle.admit("other", "::1", 60'001));
}

// A case added above must be listed here as well, or GoogleTest reports it as forgotten.
REGISTER_TYPED_TEST_SUITE_P(LimitCases, SixPostsAMinuteThenRefusedUntilTheFirstLeavesTheWindow,
                            RefusedEventsDoNotCountAndKeysAreApart,
                            FailuresLockOneAccountAndASuccessClearsThem,
                            OneAddressGetsALimitedNumberOfAttemptsAMinute);

}  // namespace olvane::site

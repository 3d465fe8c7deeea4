/*
 * Runs the shared limit cases on the in-memory limits and checks that stale keys are dropped.
 */
#include <gtest/gtest.h>

#include "site/src/sliding_limits.h"
#include "site/tests/limit_cases.h"

namespace olvane::site {
namespace {

struct MemoryLimits {
  std::unique_ptr<Limit> make(std::string_view kind, size_t max, int64_t windowMs) {
    return inMemoryLimit(kind, max, windowMs);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, LimitCases, MemoryLimits);

TEST(SlidingLimit, OldKeysAreSweptAsTheMapGrows) {
  SlidingLimit posts(1, 1'000);
  // Keys come 10 ms apart with a 1,000 ms window, so about 100 are live at a time. The bound
  // leaves room for sweeps that run now and then.
  for (int i = 0; i < 5'000; ++i) posts.take("key" + std::to_string(i), i * 10);
  EXPECT_LT(posts.keys(), 2'100U);
}

}  // namespace
}  // namespace olvane::site

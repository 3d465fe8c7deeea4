/*
 * Feeds output lines one by one to a SelfCheckTally and checks that it stays silent until
 * kSelfCheckCount lines have counted, then gives one verdict.
 */
#include "shell/host/core/self_check.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::host {
namespace {

TEST(SelfCheck, PassesOnlyWhenEveryCheckSaysOk) {
  SelfCheckTally tally;
  // A line with neither prefix does not count, so the loop below starts at 1 and leaves one check
  // outstanding.
  EXPECT_EQ(tally.take("Olvane démarre"), std::nullopt);
  for (int i = 1; i < kSelfCheckCount; ++i) {
    EXPECT_EQ(tally.take("OK   check " + std::to_string(i)), std::nullopt);
  }
  EXPECT_EQ(tally.take("OK   données boutique et battle"), kSelfCheckPassed);
  EXPECT_EQ(tally.take("FAIL late line"), std::nullopt);  // the verdict is given once
}

TEST(SelfCheck, OneFailureFailsTheRun) {
  SelfCheckTally tally;
  EXPECT_EQ(tally.take("FAIL prix de base"), std::nullopt);
  // The count starts at 2 because the FAIL line was the first; the failure is known already, yet
  // the verdict waits for the last check.
  for (int i = 2; i < kSelfCheckCount; ++i) EXPECT_EQ(tally.take("OK   x"), std::nullopt);
  EXPECT_EQ(tally.take("OK   x"), kSelfCheckFailed);
}

TEST(SelfCheck, OnlyExactPrefixesCount) {
  SelfCheckTally tally;
  for (const char* line : {"OK prix", "OK  prix", "ok   prix", "FAIL", " OK   prix", ""}) {
    EXPECT_EQ(tally.take(line), std::nullopt) << line;
  }
  EXPECT_EQ(tally.passed + tally.failed, 0);
}

}  // namespace
}  // namespace olvane::host

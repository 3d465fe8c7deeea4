/*
 * Keeps releases under handles and checks that each handle gives back its own release until the
 * store is cleared, and that clearing does not make old handles valid again.
 */
#include "shell/update/found_updates.h"

#include <gtest/gtest.h>

namespace olvane::update {
namespace {

FoundUpdate release(const std::string& version) {
  return {version, "0.4.1", std::nullopt, std::nullopt, {}, {"https://x.test/" + version, "s"}};
}

TEST(FoundUpdates, GivesBackWhatEachHandleKeptUntilCleared) {
  FoundUpdates found;
  int first = found.keep(release("0.5.0"));
  int second = found.keep(release("0.6.0"));
  EXPECT_NE(first, second);
  ASSERT_TRUE(found.find(first));
  EXPECT_EQ(found.find(first)->package.url, "https://x.test/0.5.0");
  EXPECT_EQ(found.find(second)->package.url, "https://x.test/0.6.0");
  EXPECT_FALSE(found.find(second + 1));

  found.clear();
  EXPECT_FALSE(found.find(first));
  // A handle from before the clear must not lead to a later release.
  int third = found.keep(release("0.7.0"));
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
}

}  // namespace
}  // namespace olvane::update

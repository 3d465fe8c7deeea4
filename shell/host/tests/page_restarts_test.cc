/*
 * Feeds mayReload a series of page deaths at chosen seconds and compares which of them allow a
 * reload. Times are passed in, so nothing waits.
 */
#include "shell/host/core/page_restarts.h"

#include <gtest/gtest.h>

#include <vector>

namespace olvane::host {
namespace {

struct Case {
  const char* name;
  std::vector<int> deathsAtSecond;
  std::vector<bool> reloads;
};

TEST(PageRestarts, ThePageComesBackAFewTimesWithinAWhileThenStays) {
  // Three reloads fit in the window. A death 119 seconds old still counts; one 121 seconds old
  // does not, so at second 121 the death at 0 has dropped out and a reload is allowed again.
  const Case cases[] = {
      {"three quick deaths reload", {0, 1, 2}, {true, true, true}},
      {"the fourth within the window does not", {0, 1, 2, 3}, {true, true, true, false}},
      {"nor does any after it", {0, 1, 2, 3, 60}, {true, true, true, false, false}},
      {"deaths far apart always reload", {0, 120, 240, 360, 480}, {true, true, true, true, true}},
      {"old deaths leave the window", {0, 1, 2, 121, 122}, {true, true, true, true, true}},
      {"the window's last second still counts", {0, 1, 2, 119}, {true, true, true, false}},
  };
  for (const Case& c : cases) {
    // Carries the history from one call to the next, so each case needs its own.
    PageDeaths deaths;
    const SteadyTime start{};
    std::vector<bool> reloads;
    for (int second : c.deathsAtSecond) {
      reloads.push_back(mayReload(deaths, start + std::chrono::seconds(second)));
    }
    EXPECT_EQ(reloads, c.reloads) << c.name;
  }
}

}  // namespace
}  // namespace olvane::host

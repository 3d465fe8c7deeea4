// The game's own posting rhythm, read from its source, against what the site
// expects of it: the post cap's step is the game's interval, and the game's posts
// in any minute stay within the site's default limit.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "site/src/scoring.h"
#include "site/src/site.h"

namespace olvane::site {
namespace {

int64_t gamePostIntervalMs() {
  std::ifstream file(OLVANE_GAME_SYNC_SOURCE);
  std::stringstream text;
  text << file.rdbuf();
  std::smatch found;
  const std::string source = text.str();
  if (!std::regex_search(source, found, std::regex(R"(POST_EVERY_MS = ([0-9_]+);)"))) return 0;
  std::string digits = found[1];
  std::erase(digits, '_');
  return std::stoll(digits);
}

TEST(GamePair, TheSiteExpectsTheGamesPostingRhythm) {
  const int64_t interval = gamePostIntervalMs();
  ASSERT_GT(interval, 0) << "no POST_EVERY_MS in " << OLVANE_GAME_SYNC_SOURCE;

  EXPECT_EQ(CapRule{}.stepMs, interval);

  // A minute holds the game's periodic posts plus the one it makes at launch or
  // right after signing in.
  const int64_t minute = 60'000;
  const int64_t periodic = (minute + interval - 1) / interval;
  EXPECT_LE(periodic + 1, static_cast<int64_t>(SiteConfig{}.postsPerMinute));
}

}  // namespace
}  // namespace olvane::site

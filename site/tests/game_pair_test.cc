// What the game's account client counts on, read from its source, against what the
// site does: the post cap's step is the game's interval, the game's posts in any
// minute stay within the site's default limit, and the site sends as long a
// leaderboard as the game shows.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "site/src/leaderboard.h"
#include "site/src/scoring.h"
#include "site/src/site.h"

namespace olvane::site {
namespace {

// A whole-number constant of the client's source, 0 when it is not there.
int64_t gameConstant(const std::string& name) {
  std::ifstream file(OLVANE_GAME_SYNC_SOURCE);
  std::stringstream text;
  text << file.rdbuf();
  std::smatch found;
  const std::string source = text.str();
  if (!std::regex_search(source, found, std::regex(name + R"( = ([0-9_]+);)"))) return 0;
  std::string digits = found[1];
  std::erase(digits, '_');
  return std::stoll(digits);
}

TEST(GamePair, TheSiteExpectsTheGamesPostingRhythm) {
  const int64_t interval = gameConstant("POST_EVERY_MS");
  ASSERT_GT(interval, 0) << "no POST_EVERY_MS in " << OLVANE_GAME_SYNC_SOURCE;

  EXPECT_EQ(CapRule{}.stepMs, interval);

  // A minute holds the game's periodic posts plus the one it makes at launch or
  // right after signing in.
  const int64_t minute = 60'000;
  const int64_t periodic = (minute + interval - 1) / interval;
  EXPECT_LE(periodic + 1, static_cast<int64_t>(SiteConfig{}.postsPerMinute));
}

TEST(GamePair, TheSiteSendsTheLeaderboardTheGameShows) {
  const int64_t shown = gameConstant("TOP_SIZE");
  ASSERT_GT(shown, 0) << "no TOP_SIZE in " << OLVANE_GAME_SYNC_SOURCE;
  EXPECT_EQ(static_cast<int64_t>(kTopSize), shown);
}

}  // namespace
}  // namespace olvane::site

// What the game counts on, read from its source, against what the site does: the
// post cap's step is the game's interval, the game's posts in any minute stay within
// the site's default limit, the site sends as long a leaderboard as the game shows,
// and the site's pages wear the game's colours and type.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "site/src/leaderboard_route.h"
#include "site/src/pages.h"
#include "site/src/scoring.h"
#include "site/src/site.h"

namespace olvane::site {
namespace {

std::string fileText(const char* path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A whole-number constant of the client's source, 0 when it is not there.
int64_t gameConstant(const std::string& name) {
  std::smatch found;
  const std::string source = fileText(OLVANE_GAME_SYNC_SOURCE);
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

// The custom properties a stylesheet's first `:root` block declares, by name.
std::map<std::string, std::string> rootProperties(const std::string& css) {
  std::map<std::string, std::string> properties;
  size_t start = css.find(":root {");
  if (start == std::string::npos) return properties;
  const std::string block = css.substr(start, css.find('}', start) - start);
  const std::regex declaration(R"((--[a-z0-9-]+):\s*([^;]+);)");
  for (std::sregex_iterator it(block.begin(), block.end(), declaration), end; it != end; ++it) {
    properties[(*it)[1]] = (*it)[2];
  }
  return properties;
}

TEST(GamePair, TheSitesPagesWearTheGamesColoursAndType) {
  const auto site = rootProperties(stylesheet().body);
  const auto game = rootProperties(fileText(OLVANE_GAME_THEME_SOURCE));
  ASSERT_FALSE(site.empty());
  for (const auto& [name, value] : site) {
    auto found = game.find(name);
    ASSERT_NE(found, game.end()) << name << " is not one of the game's";
    EXPECT_EQ(found->second, value) << name;
  }
}

}  // namespace
}  // namespace olvane::site

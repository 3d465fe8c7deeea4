// The command line of olvane-site: one command and its options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "site/src/server.h"
#include "site/src/site_config.h"

namespace olvane::site {

struct CommandLine {
  // serve, create-account, set-password, set-profile, reset-leaderboard, backup, help.
  std::string command;
  std::string database = "olvane-site.db";
  // A PostgreSQL connection string; when given, the store is there instead.
  std::string postgres;
  ListenOptions listen;
  std::string releasesDir;
  std::string filesDir;
  std::string gameDir;
  std::vector<std::string> origins;
  int tokenDays = static_cast<int>(SiteConfig{}.tokenLifetimeMs / kDayMs);
  int postsPerMinute = static_cast<int>(SiteConfig{}.postsPerMinute);
  int savesPerMinute = static_cast<int>(SiteConfig{}.savesPerMinute);
  bool quiet = false;
  bool behindProxy = false;
  // Commands about one account, and the backup's target file.
  std::string argument;
  std::optional<std::string> email;
  std::optional<std::string> displayName;
  std::optional<std::string> avatarUrl;
};

// The parsed line, or the mistake to print before the usage.
Result<CommandLine> parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace olvane::site

/*
 * Passes argument lists to parseCommandLine and checks what comes back: filled-in options, or the
 * exact text of the error. Success and failure arrive in one result object, so a test looks at the
 * result itself before it reads options or error(). The cases cover explicit values, the defaults
 * behind them, and options that depend on each other, such as an address and its certificate.
 */
#include "site/src/options.h"

#include <gtest/gtest.h>

#include "site/src/cors.h"

namespace olvane::site {
namespace {

TEST(CommandLine, ServeTakesItsOptions) {
  auto parsed =
      parseCommandLine({"serve", "--port", "0", "--database", "x.db", "--releases", "rel",
                        "--origin", "https://a.example", "--origin", "olvane://app", "--token-days",
                        "7", "--connections-per-address", "500", "--saves-per-minute", "30"});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->command, "serve");
  EXPECT_EQ(parsed->listen.port, 0);
  EXPECT_EQ(parsed->database, "x.db");
  EXPECT_EQ(parsed->releasesDir, "rel");
  // A repeated --origin adds to the list in the order given, and the defaults are gone once one is
  // named.
  EXPECT_EQ(parsed->origins, (std::vector<std::string>{"https://a.example", "olvane://app"}));
  EXPECT_EQ(parsed->tokenDays, 7);
  EXPECT_EQ(parsed->listen.limits.perAddress, 500U);
  EXPECT_EQ(parsed->savesPerMinute, 30);
  EXPECT_EQ(parseCommandLine({"serve"})->savesPerMinute, 10);
}

TEST(CommandLine, DefaultOriginsAreTheGamesOwn) {
  auto parsed = parseCommandLine({"serve"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->origins, defaultOrigins());
  EXPECT_EQ(parsed->listen.address, "127.0.0.1");
}

TEST(CommandLine, BehindAProxyTheConnectionCountIsTheProxys) {
  ConnectionLimits defaults;
  auto count = [](std::vector<std::string> args) {
    return parseCommandLine(args)->listen.limits.perAddress;
  };
  // The flag alone raises the per-address count to the overall maximum, and an explicit count wins
  // over the flag.
  EXPECT_EQ(count({"serve"}), defaults.perAddress);
  EXPECT_EQ(count({"serve", "--behind-proxy"}), defaults.maxConnections);
  EXPECT_EQ(count({"serve", "--behind-proxy", "--connections-per-address", "40"}), 40U);
}

TEST(CommandLine, PlainHttpOnlyOnLoopback) {
  EXPECT_TRUE(parseCommandLine({"serve", "--address", "::1"}));
  EXPECT_TRUE(parseCommandLine({"serve", "--address", "127.0.0.2"}));
  EXPECT_FALSE(parseCommandLine({"serve", "--address", "0.0.0.0"}));
  EXPECT_TRUE(parseCommandLine({"serve", "--address", "0.0.0.0", "--cert", "c", "--key", "k"}));
}

TEST(CommandLine, MistakesAreNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{}, "no command given"},
      {{"fly"}, "unknown command fly"},
      {{"serve", "--port"}, "--port needs a value"},
      {{"serve", "--port", "70000"}, "--port needs a number from 0 to 65535"},
      {{"serve", "--origin", "*"}, "--origin needs one exact origin"},
      {{"serve", "--connections-per-address", "0"},
       "--connections-per-address needs a number from 1 to 1000000"},
      {{"serve", "--saves-per-minute", "0"}, "--saves-per-minute needs a number from 1 to 1000000"},
      {{"serve", "--cert", "c"}, "--cert and --key go together"},
      {{"serve", "--bogus", "1"}, "unknown option --bogus"},
      {{"create-account"}, "create-account takes one argument"},
      {{"reset-leaderboard", "x"}, "reset-leaderboard takes no argument"},
  };
  for (const auto& c : cases) {
    auto parsed = parseCommandLine(c.args);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), c.error);
  }
  // Help replaces the command already read, so this parses as help and not as serve.
  EXPECT_EQ(parseCommandLine({"serve", "--help"})->command, "help");
}

}  // namespace
}  // namespace olvane::site

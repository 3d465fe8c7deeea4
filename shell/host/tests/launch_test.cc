#include "shell/host/core/launch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace olvane::host {
namespace {

Launch parse(std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/bin/olvane");
  return parseLaunch(static_cast<int>(args.size()), args.data());
}

TEST(Launch, FlagsAreRecognisedAndEveryArgumentIsKept) {
  struct Case {
    std::vector<const char*> args;
    bool help, version, selfCheck, automation;
  };
  const Case cases[] = {
      {{}, false, false, false, false},
      {{"--help"}, true, false, false, false},
      {{"-h"}, true, false, false, false},
      {{"--version"}, false, true, false, false},
      {{"-V"}, false, true, false, false},
      {{"--self-check"}, false, false, true, false},
      {{"--automation", "--self-check"}, false, false, true, true},
      {{"--from-installer", "x y"}, false, false, false, false},
      {{"--helpme", "version"}, false, false, false, false},
  };
  for (const Case& c : cases) {
    Launch launch = parse(c.args);
    EXPECT_EQ(launch.help, c.help);
    EXPECT_EQ(launch.version, c.version);
    EXPECT_EQ(launch.selfCheck, c.selfCheck);
    EXPECT_EQ(launch.automation, c.automation);
    EXPECT_EQ(launch.arguments, std::vector<std::string>(c.args.begin(), c.args.end()));
  }
}

TEST(Launch, RelaunchStartsTheSameProgramWithTheSameArgumentsInOrder) {
  Launch launch = parse({"--b", "a", "", "with space", "--self-check"});
  EXPECT_EQ(relaunchCommand("/opt/olvane/olvane", launch),
            (std::vector<std::string>{"/opt/olvane/olvane", "--b", "a", "", "with space",
                                      "--self-check"}));
  EXPECT_EQ(relaunchCommand("/usr/bin/olvane", parse({})),
            std::vector<std::string>{"/usr/bin/olvane"});
}

TEST(Launch, HelpAndVersionNameTheProduct) {
  EXPECT_THAT(versionText(), testing::MatchesRegex("Olvane [0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_NE(helpText().find("--self-check"), std::string::npos);
  EXPECT_NE(helpText().find("fr.olvane.clicks"), std::string::npos);
}

}  // namespace
}  // namespace olvane::host

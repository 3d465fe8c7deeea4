/*
 * Checks how the command line becomes a Launch, how a Launch becomes the command that starts the
 * program again, and what the help and version texts must contain. Arguments the parser does not
 * know are kept all the same, because the relaunch passes the whole list on in its order.
 */
#include "shell/host/core/launch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/host/core/self_check.h"

namespace olvane::host {
namespace {

// Puts a program path first, as a real argv has, so the tests list only what follows it. The array
// has no null entry after the last argument: the count alone tells parseLaunch where to stop.
Launch parse(std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/bin/olvane");
  return parseLaunch(static_cast<int>(args.size()), args.data());
}

TEST(Launch, FlagsAreRecognisedAndEveryArgumentIsKept) {
  constexpr auto kAuto = CompositingChoice::kAuto;
  constexpr auto kOn = CompositingChoice::kOn;
  constexpr auto kOff = CompositingChoice::kOff;
  struct Case {
    std::vector<const char*> args;
    bool help, version, selfCheck, automation;
    CompositingChoice compositing;
  };
  // The last valid compositing value wins, so off followed by auto ends as kAuto. An invalid one
  // changes nothing: off followed by ON stays kOff, as values are compared letter for letter. The
  // value must be in the same argument, after the equals sign. Flags match whole, so --helpme is
  // not --help.
  const Case cases[] = {
      {{}, false, false, false, false, kAuto},
      {{"--help"}, true, false, false, false, kAuto},
      {{"-h"}, true, false, false, false, kAuto},
      {{"--version"}, false, true, false, false, kAuto},
      {{"-V"}, false, true, false, false, kAuto},
      {{"--self-check"}, false, false, true, false, kAuto},
      {{"--automation", "--self-check"}, false, false, true, true, kAuto},
      {{"--from-installer", "x y"}, false, false, false, false, kAuto},
      {{"--helpme", "version"}, false, false, false, false, kAuto},
      {{"--compositing=on"}, false, false, false, false, kOn},
      {{"--compositing=off", "--self-check"}, false, false, true, false, kOff},
      {{"--compositing=off", "--compositing=auto"}, false, false, false, false, kAuto},
      {{"--compositing=on", "--compositing=off"}, false, false, false, false, kOff},
      // Unknown values and spellings are kept and ignored, as unknown arguments are.
      {{"--compositing=gpu"}, false, false, false, false, kAuto},
      {{"--compositing=off", "--compositing=ON"}, false, false, false, false, kOff},
      {{"--compositing", "on"}, false, false, false, false, kAuto},
      {{"--compositing="}, false, false, false, false, kAuto},
  };
  for (const Case& c : cases) {
    Launch launch = parse(c.args);
    EXPECT_EQ(launch.help, c.help);
    EXPECT_EQ(launch.version, c.version);
    EXPECT_EQ(launch.selfCheck, c.selfCheck);
    EXPECT_EQ(launch.automation, c.automation);
    EXPECT_EQ(launch.compositing, c.compositing) << testing::PrintToString(c.args);
    // The program path is left out of the kept arguments; relaunchCommand supplies its own.
    EXPECT_EQ(launch.arguments, std::vector<std::string>(c.args.begin(), c.args.end()));
  }
}

TEST(Launch, RelaunchStartsTheSameProgramWithTheSameArgumentsInOrder) {
  // The empty argument and the one with a space must each stay one entry, since the command is a
  // list and not a line to be split again. The path given to relaunchCommand is used, not the one
  // parse() put first.
  Launch launch = parse({"--b", "a", "", "--compositing=off", "with space", "--self-check"});
  EXPECT_EQ(relaunchCommand("/opt/olvane/olvane", launch),
            (std::vector<std::string>{"/opt/olvane/olvane", "--b", "a", "", "--compositing=off",
                                      "with space", "--self-check"}));
  EXPECT_EQ(relaunchCommand("/usr/bin/olvane", parse({})),
            std::vector<std::string>{"/usr/bin/olvane"});
}

TEST(Launch, HelpAndVersionNameTheProduct) {
  // MatchesRegex compares the whole text, so the version needs three numbers and a final line
  // feed, with nothing after it.
  EXPECT_THAT(versionText(), testing::MatchesRegex("Olvane [0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_NE(helpText().find("--self-check"), std::string::npos);
  // Built from the constant, so the number in the help cannot drift from kSelfCheckCount.
  EXPECT_NE(helpText().find("all " + std::to_string(kSelfCheckCount) + " checks pass"),
            std::string::npos);
  EXPECT_NE(helpText().find("--compositing=auto|on|off"), std::string::npos);
  EXPECT_NE(helpText().find("fr.olvane.clicks"), std::string::npos);
}

}  // namespace
}  // namespace olvane::host

/*
 * Turns the argument vector into a Launch and a Launch back into a command, and builds the help
 * and version texts. The parser keeps the arguments word for word beside the flags it sets, and
 * the relaunch command is built from that list rather than from the flags, so a choice such as
 * --compositing=off holds for the successor too.
 */
#include "launch.h"

#include <string>
#include <string_view>

#include "shell/config.h"
#include "shell/host/core/self_check.h"
#include "shell/version.h"

namespace olvane::host {

namespace {

constexpr std::string_view kCompositingFlag = "--compositing=";

}  // namespace

Launch parseLaunch(int argc, const char* const* argv) {
  Launch launch;
  // Starts at 1 because argv[0] is the program name; relaunchCommand puts the executable's path in
  // that place.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Stored before any comparison, so an argument that no branch below knows still reaches the
    // relaunch.
    launch.arguments.emplace_back(arg);
    if (arg == "--help" || arg == "-h") {
      launch.help = true;
    } else if (arg == "--version" || arg == "-V") {
      launch.version = true;
    } else if (arg == "--self-check") {
      launch.selfCheck = true;
    } else if (arg == "--automation") {
      launch.automation = true;
    } else if (arg.starts_with(kCompositingFlag)) {
      // The prefix includes the equals sign: "--compositing=off" leaves "off", while a bare
      // "--compositing" matches no branch.
      std::string_view value = arg.substr(kCompositingFlag.size());
      // An unlisted value changes nothing, so the last valid one wins: "on" followed by "fast"
      // stays on.
      if (value == "auto") launch.compositing = CompositingChoice::kAuto;
      if (value == "on") launch.compositing = CompositingChoice::kOn;
      if (value == "off") launch.compositing = CompositingChoice::kOff;
    }
  }
  return launch;
}

std::vector<std::string> relaunchCommand(const std::string& executable, const Launch& launch) {
  std::vector<std::string> command{executable};
  command.insert(command.end(), launch.arguments.begin(), launch.arguments.end());
  return command;
}

std::string helpText() {
  std::string text;
  text += "Usage: olvane [OPTION]...\n";
  text += "Play Olvane, the idle clicker game, in its own window.\n\n";
  text += "  -h, --help        show this help and exit\n";
  text += "  -V, --version     show the version and exit\n";
  text += "  --compositing=auto|on|off\n";
  text += "                    WebKit's accelerated compositing; auto, the default,\n";
  text += "                    turns it on when the machine renders with a GPU\n\n";
  text += "Maintainer options:\n";
  text += "  --self-check      run the game's self-check, print its console lines to\n";
  // Uses the same constant SelfCheckTally counts up to, so the help cannot disagree with the run.
  text += "                    standard output and exit 0 when all " +
          std::to_string(kSelfCheckCount) + " checks pass\n";
  text += "                    (1 on a failed check, 2 when the checks do not finish)\n";
  text += "  --automation      let WebKitWebDriver drive the window\n\n";
  text += "Saves live in $XDG_DATA_HOME/" + std::string(config::kIdentifier) + ".\n";
  return text;
}

std::string versionText() {
  return std::string(config::kProductName) + " " + std::string(config::kVersion) + "\n";
}

}  // namespace olvane::host

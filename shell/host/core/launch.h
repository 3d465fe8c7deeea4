// The command line: the few flags the program understands, and the arguments a
// relaunch passes on unchanged.
#pragma once

#include <string>
#include <vector>

#include "rendering_policy.h"

namespace olvane::host {

struct Launch {
  bool help = false;
  bool version = false;
  // Maintainers and CI: load the page's self-check, print its console, exit
  // with its verdict.
  bool selfCheck = false;
  // Lets WebKitWebDriver drive the window.
  bool automation = false;
  // --compositing=auto|on|off; another value is ignored as an unknown argument is.
  CompositingChoice compositing = CompositingChoice::kAuto;
  // Every argument but the program name, as given, for the relaunch. Arguments
  // the program does not know are kept and otherwise ignored: an installer may
  // start the game with arguments of a newer release.
  std::vector<std::string> arguments;
};

Launch parseLaunch(int argc, const char* const* argv);

// The command that starts the successor: the same executable, the same
// arguments in the same order.
std::vector<std::string> relaunchCommand(const std::string& executable, const Launch& launch);

std::string helpText();
std::string versionText();

}  // namespace olvane::host

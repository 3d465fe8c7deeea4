// The Linux host: a GTK 3 window with a WebKitGTK web view showing the page under
// the private origin, and the bridge behind it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host/core/launch.h"
#include "shell/serving/serving.h"

namespace olvane::host::gtk {

// Web-view choices that change memory and smoothness, kept apart so the
// benchmark can compare them; the game's own values are the defaults.
// Compositing is not among them: each machine decides it at start
// (shell/host/core/rendering_policy.h) unless the command line does.
struct Tuning {
  bool documentViewer = true;  // the smallest memory cache: the page is compiled in
  bool smoothScrolling = false;
  bool consoleToStdout = false;  // the benchmark reads its figures there
};

struct HostOptions {
  Launch launch;
  std::string executable;  // for the relaunch
  std::function<serving::Response(std::string_view)> serve;
  // Only the benchmark adds scripts of its own.
  std::vector<std::string> extraScripts;
  Tuning tuning;
};

// Runs the program until its window is gone: the process's exit code. Start-up
// failures print one line on standard error and give a non-zero code.
int run(const HostOptions& options);

}  // namespace olvane::host::gtk

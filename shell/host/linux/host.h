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
struct Tuning {
  // Accelerated compositing, WebKit's default, recomposes the whole window on
  // every frame while the card's animations run. Without it WebKit repaints what
  // moved: under software rendering the host benchmark measured about 62 frames
  // per second on a new game and 39 on a game under way, against 48 and 16 with
  // it, a slightly faster first frame and about 125 MiB less memory.
  bool compositing = false;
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

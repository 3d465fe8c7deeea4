// One run of the desktop program: the window, its web view, and what the rooms
// around them share. Each room connects its own signals to these objects.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame.h"
#include "gobject.h"
#include "host.h"
#include "shell/host/core/bridge.h"
#include "shell/host/core/page_restarts.h"
#include "shell/host/core/self_check.h"

namespace olvane::host::gtk {

// One line "olvane: message" on standard error: what went wrong, or a choice
// made at start that whoever reads the log should know.
void fail(std::string_view message);
void note(std::string_view message);

struct App {
  const HostOptions& options;
  std::string invokeKey;
  std::string pageAddress;  // what the view loads, "#test" included for a self-check
  Ref<WebKitWebContext> context;
  Ref<WebKitUserContentManager> scripts;
  Ref<GSocketService> laterStarts;   // later starts asking for the window
  GtkWindow* window = nullptr;       // owned by GTK until destroyed
  WebKitWebView* webView = nullptr;  // owned by the window
  Ref<WebKitWebView> retiredView;    // taken out of the window for the crash notice
  FrameState frame;
  SelfCheckTally tally;
  bool pageCommitted = false;
  PageDeaths pageDeaths;     // when the page's process died, for the reloads
  bool compositing = false;  // the run's rendering policy (rendering_choice.h)
  int exitCode = 0;
  bool relaunch = false;         // the successor starts once, after the loop has ended
  Source ending;                 // the end of the loop, queued for when the page answers
  Ref<GCancellable> pageAnswer;  // the page's answer awaited before the end
  std::vector<Source> watches;   // signal watches and time limits
  // Goes first when the run ends: it waits for its workers (updater_bridge.h).
  std::shared_ptr<Updates> updater;

  App(const HostOptions& options, std::string invokeKey);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // Nothing of ours outlives the run: queued callbacks and handlers go with it.
  ~App();

  // Ends the loop as a close does: the window and its web view go, then the loop.
  void end();
  // Queues end() once, after everything the page has sent so far has been handled:
  // the page gets its answer first, and a relaunch asked beside a close is not lost.
  void endSoon();
};

}  // namespace olvane::host::gtk

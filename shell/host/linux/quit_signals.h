// A session ending (SIGTERM, SIGHUP) or Ctrl+C in a terminal closes the game as
// its window's close does.
#pragma once

namespace olvane::host::gtk {

struct App;

void watchQuitSignals(App& app);

}  // namespace olvane::host::gtk

// The self-check flag: the page's console on standard output, the verdict as the
// exit code, and a time limit for a page that never reports.
#pragma once

namespace olvane::host::gtk {

struct App;

// Forwards the page's console and starts the time limit.
void connectSelfCheck(App& app);

}  // namespace olvane::host::gtk

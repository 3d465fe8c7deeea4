// The page's web process: a page that commits is running; a process that ends
// before that is a start-up failure, after it a crash.
#pragma once

namespace olvane::host::gtk {

struct App;

void watchWebProcess(App& app);

}  // namespace olvane::host::gtk

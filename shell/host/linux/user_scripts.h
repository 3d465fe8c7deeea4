// The scripts the page gets before its own runs, on pages of the private origin
// only: the bridge, the console for a self-check, and the benchmark's probes.
#pragma once

namespace olvane::host::gtk {

struct App;

// Makes the app's user content manager and fills it.
void addUserScripts(App& app);

}  // namespace olvane::host::gtk

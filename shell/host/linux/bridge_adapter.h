// The bridge between the page's messages and the host: a message in, `dispatch`,
// and its answer back into the page's promise.
#pragma once

namespace olvane::host::gtk {

struct App;

// Registers the bridge's message handler on the app's user content manager.
void connectBridge(App& app);

}  // namespace olvane::host::gtk

// The one window "main": undecorated, centred, with its minimum size and icon;
// its full screen follows the page's, and it closes when the view asks.
#pragma once

namespace olvane::host::gtk {

struct App;

// Makes the window around the app's web view; its destruction ends the loop.
void buildWindow(App& app);

}  // namespace olvane::host::gtk

// What the window shows once the page's process has died too often: a short
// French message and a button that closes the game. Plain GTK, so it needs no
// web process of its own.
#pragma once

namespace olvane::host::gtk {

struct App;

// Takes the web view out of the window and shows the message in its place.
void showCrashNotice(App& app);

}  // namespace olvane::host::gtk

// The window's frame, drawn by nobody: the outer pixels of the page resize the
// window with the matching cursor, and the title strip's press moves it.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace olvane::host::gtk {

struct App;

struct EventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using EventPtr = std::unique_ptr<GdkEvent, EventFree>;

struct FrameState {
  // The press that started the current pointer action, for a window move that
  // the page asks for a moment later.
  EventPtr press;
  bool edgeCursor = false;  // our resize cursor is shown, not the page's
  // The page's scroll bar was under the pointer at WebKit's last hit test: the
  // page's control wins over the border there.
  bool overScrollBar = false;
};

void connectFrame(App& app);

// Hands the pointer to the window manager to move the window, from the press the
// page just received; nothing when the button is already up.
void startMove(App& app);

// The window manager's menu for the window, at the press the page just received.
void showWindowMenu(App& app);

}  // namespace olvane::host::gtk

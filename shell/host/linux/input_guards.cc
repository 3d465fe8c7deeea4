/*
 * Swallows zoom gestures and drops before the view handles them.
 */
#include "input_guards.h"

namespace olvane::host::gtk {

namespace {

gboolean onZoomGesture(GtkWidget*, GdkEvent* event, gpointer) {
  if (event->type == GDK_TOUCHPAD_PINCH) return TRUE;
  if (event->type == GDK_SCROLL && (event->scroll.state & GDK_CONTROL_MASK)) return TRUE;
  return FALSE;
}

}  // namespace

void guardInput(WebKitWebView* view) {
  gtk_drag_dest_unset(GTK_WIDGET(view));  // the view is no drop target
  // GTK emits "event" before specific signals such as "scroll-event", so TRUE here stops those
  // too.
  g_signal_connect(view, "event", G_CALLBACK(onZoomGesture), nullptr);
}

}  // namespace olvane::host::gtk

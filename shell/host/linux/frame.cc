#include "frame.h"

#include <string>

#include "app.h"
#include "shell/host/core/frame_edges.h"

namespace olvane::host::gtk {

namespace {

GdkWindowEdge gdkEdge(Edge edge) {
  switch (edge) {
    case Edge::kNorthWest:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case Edge::kNorth:
      return GDK_WINDOW_EDGE_NORTH;
    case Edge::kNorthEast:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case Edge::kWest:
      return GDK_WINDOW_EDGE_WEST;
    case Edge::kEast:
      return GDK_WINDOW_EDGE_EAST;
    case Edge::kSouthWest:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    case Edge::kSouth:
      return GDK_WINDOW_EDGE_SOUTH;
    case Edge::kSouthEast:
      break;
  }
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

std::optional<Edge> edgeUnder(const App& app, GtkWidget* view, double x, double y) {
  const GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(app.window)));
  FramePoint point;
  point.width = gtk_widget_get_allocated_width(view);
  point.height = gtk_widget_get_allocated_height(view);
  point.x = x;
  point.y = y;
  point.fitsScreen = (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  point.overPageControl = app.frame.overScrollBar;
  return edgeAt(point);
}

gboolean onMotion(GtkWidget* view, GdkEventMotion* event, gpointer data) {
  auto* app = static_cast<App*>(data);
  const auto edge = edgeUnder(*app, view, event->x, event->y);
  if (!edge && !app->frame.edgeCursor) return FALSE;
  GdkWindow* surface = gtk_widget_get_window(view);
  if (edge) {
    const std::string name(cursorName(*edge));
    auto cursor = adopt(gdk_cursor_new_from_name(gdk_window_get_display(surface), name.c_str()));
    gdk_window_set_cursor(surface, cursor.get());
    app->frame.edgeCursor = true;
    return TRUE;  // the page keeps its own cursor out of the border
  }
  gdk_window_set_cursor(surface, nullptr);
  app->frame.edgeCursor = false;
  return FALSE;
}

gboolean onButtonPress(GtkWidget* view, GdkEventButton* event, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    if (auto edge = edgeUnder(*app, view, event->x, event->y)) {
      gtk_window_begin_resize_drag(app->window, gdkEdge(*edge), int(event->button),
                                   int(event->x_root), int(event->y_root), event->time);
      return TRUE;
    }
  }
  app->frame.press.reset(event->type == GDK_BUTTON_PRESS
                             ? gdk_event_copy(reinterpret_cast<GdkEvent*>(event))
                             : nullptr);
  return FALSE;
}

// WebKit answers its hit test after the motion that caused it: the answer serves
// the next motion and press, which is soon enough for a pointer moving onto a
// scroll bar.
void onMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
  static_cast<App*>(data)->frame.overScrollBar =
      webkit_hit_test_result_context_is_scrollbar(hit) != FALSE;
}

}  // namespace

void connectFrame(App& app) {
  GtkWidget* view = GTK_WIDGET(app.webView);
  gtk_widget_add_events(view, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(view, "button-press-event", G_CALLBACK(onButtonPress), &app);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(onMotion), &app);
  g_signal_connect(view, "mouse-target-changed", G_CALLBACK(onMouseTarget), &app);
}

void startMove(App& app) {
  if (!app.frame.press || !app.webView) return;
  GdkEvent* press = app.frame.press.get();
  // Too late if the button is already up: the window manager would keep the
  // pointer waiting for a release that already happened.
  GdkModifierType buttons{};
  gdk_window_get_device_position(gtk_widget_get_window(GTK_WIDGET(app.webView)),
                                 gdk_event_get_device(press), nullptr, nullptr, &buttons);
  if (!(buttons & GDK_BUTTON1_MASK)) return;
  // The window manager takes the pointer from here on and the release never
  // reaches the web view: end the press for it now, or the page would wait for
  // that release and ignore every later click.
  EventPtr release(gdk_event_copy(press));
  release->type = GDK_BUTTON_RELEASE;
  gtk_widget_event(GTK_WIDGET(app.webView), release.get());
  gdk_seat_ungrab(gdk_event_get_seat(press));
  const GdkEventButton& button = press->button;
  gtk_window_begin_move_drag(app.window, int(button.button), int(button.x_root), int(button.y_root),
                             button.time);
  app.frame.press.reset();
}

void showWindowMenu(App& app) {
  if (!app.frame.press || !app.window) return;
  gdk_window_show_window_menu(gtk_widget_get_window(GTK_WIDGET(app.window)), app.frame.press.get());
  app.frame.press.reset();
}

}  // namespace olvane::host::gtk

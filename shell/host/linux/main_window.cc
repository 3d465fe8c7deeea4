/*
 * Builds the undecorated window around the web view and links their lifetimes. app.webView must
 * exist before buildWindow, which puts it inside the window. A close asked by the page goes
 * through gtk_window_close, and the window's destruction then reaches onDestroy, which ends the
 * main loop.
 */
#include "main_window.h"

#include "app.h"
#include "icons.h"
#include "shell/config.h"

namespace olvane::host::gtk {

namespace {

void onDestroy(GtkWidget*, gpointer data) {
  auto* app = static_cast<App*>(data);
  // Both pointers are cleared because the widgets are going away; other code tests them for null
  // before use.
  app->window = nullptr;
  app->webView = nullptr;
  gtk_main_quit();
}

gboolean onEnterFullscreen(WebKitWebView*, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (app->window) gtk_window_fullscreen(app->window);
  // FALSE lets WebKit carry on with its own fullscreen change.
  return FALSE;
}

gboolean onLeaveFullscreen(WebKitWebView*, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (app->window) gtk_window_unfullscreen(app->window);
  return FALSE;
}

// The page's window.close, or the driver ending its session.
void onViewClose(WebKitWebView*, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (app->window) gtk_window_close(app->window);
}

}  // namespace

void buildWindow(App& app) {
  app.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = app.window;
  gtk_window_set_title(window, config::kWindowTitle.data());
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_default_size(window, config::kWindowWidth, config::kWindowHeight);
  GdkGeometry hints{};
  hints.min_width = config::kWindowMinWidth;
  hints.min_height = config::kWindowMinHeight;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (GList* icons = loadWindowIcons()) {
    gtk_window_set_icon_list(window, icons);
    // The window keeps its own references, so the list and the one reference loadWindowIcons took
    // per icon are released here.
    g_list_free_full(icons, g_object_unref);
  }
  g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), &app);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(app.webView));
  g_signal_connect(app.webView, "enter-fullscreen", G_CALLBACK(onEnterFullscreen), &app);
  g_signal_connect(app.webView, "leave-fullscreen", G_CALLBACK(onLeaveFullscreen), &app);
  g_signal_connect(app.webView, "close", G_CALLBACK(onViewClose), &app);
}

}  // namespace olvane::host::gtk

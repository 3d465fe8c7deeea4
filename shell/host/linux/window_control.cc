/*
 * Carries out the bridge's window operations on the GTK window of the shared App, which is read
 * afresh at each call.
 */
#include "window_control.h"

#include "app.h"
#include "shell/config.h"

namespace olvane::host::gtk {

bool AppWindow::exists(std::string_view label) const {
  // minimize and toggleMaximize hand app_.window to GTK without testing it, so callers ask this
  // first.
  return app_.window != nullptr && label == config::kWindowLabel;
}

void AppWindow::minimize(std::string_view) { gtk_window_iconify(app_.window); }

void AppWindow::toggleMaximize(std::string_view) {
  if (gtk_window_is_maximized(app_.window)) {
    gtk_window_unmaximize(app_.window);
  } else {
    gtk_window_maximize(app_.window);
  }
}

void AppWindow::close(std::string_view) { app_.endSoon(); }

void AppWindow::startDragging(std::string_view) { startMove(app_); }

void AppWindow::showMenu(std::string_view) { showWindowMenu(app_); }

}  // namespace olvane::host::gtk

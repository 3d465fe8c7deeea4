#include "app.h"

#include <cstdio>
#include <utility>

namespace olvane::host::gtk {

void note(std::string_view message) {
  std::fprintf(stderr, "olvane: %.*s\n", int(message.size()), message.data());
}

void fail(std::string_view message) { note(message); }

App::App(const HostOptions& options, std::string invokeKey)
    : options(options), invokeKey(std::move(invokeKey)) {}

App::~App() {
  if (scripts) g_signal_handlers_disconnect_by_data(scripts.get(), this);
  if (context) g_signal_handlers_disconnect_by_data(context.get(), this);
  if (laterStarts) {
    g_signal_handlers_disconnect_by_data(laterStarts.get(), this);
    g_socket_service_stop(laterStarts.get());
    g_socket_listener_close(G_SOCKET_LISTENER(laterStarts.get()));
  }
}

void App::end() {
  ending.reset();
  if (window) {
    gtk_widget_destroy(GTK_WIDGET(window));
  } else {
    gtk_main_quit();
  }
}

void App::endSoon() {
  if (ending.pending()) return;
  // Below WebKit's own priority: a request the page sent with this one (a
  // relaunch beside a close) is handled before the view goes.
  ending = Source(g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer self) -> gboolean {
        auto* app = static_cast<App*>(self);
        app->ending.forget();
        app->end();
        return G_SOURCE_REMOVE;
      },
      this, nullptr));
}

}  // namespace olvane::host::gtk

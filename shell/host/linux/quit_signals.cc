#include "quit_signals.h"

#include <glib-unix.h>

#include <csignal>

#include "app.h"

namespace olvane::host::gtk {

void watchQuitSignals(App& app) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    app.watches.emplace_back(g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          static_cast<App*>(data)->end();
          return G_SOURCE_CONTINUE;  // the app's watches remove it as the run ends
        },
        &app));
  }
}

}  // namespace olvane::host::gtk

#include "host.h"

#include <gtk/gtk.h>

#include <optional>

#include "app.h"
#include "main_window.h"
#include "quit_signals.h"
#include "relaunch.h"
#include "shell/config.h"
#include "shell/host/core/invoke_key.h"
#include "shell/host/linux/rendering_choice.h"
#include "single_instance.h"
#include "web_view.h"

namespace olvane::host::gtk {

namespace {

// One run, from the window's creation to its end. No folders: the run keeps its
// storage to itself, and it goes with the run.
int play(App& app, const std::optional<DataFolders>& folders, const InstanceLock* lock) {
  buildWebView(app, folders);
  buildWindow(app);
  if (lock) answerLaterStarts(app, *lock);
  gtk_widget_show_all(GTK_WIDGET(app.window));
  gtk_window_present(app.window);
  watchQuitSignals(app);
  app.pageAddress = std::string(config::kPageOrigin) + std::string(config::kPagePath);
  if (app.options.launch.selfCheck) app.pageAddress += "#test";
  webkit_web_view_load_uri(app.webView, app.pageAddress.c_str());
  gtk_main();
  return app.exitCode;
}

}  // namespace

int run(const HostOptions& options) {
  if (!gtk_init_check(nullptr, nullptr)) {
    fail("no display: the game needs a graphical session (DISPLAY or WAYLAND_DISPLAY)");
    return 1;
  }
  g_set_prgname("olvane");
  g_set_application_name(config::kProductName.data());
  Result<std::string> key = makeInvokeKey();
  if (!key) {
    fail(key.error());
    return 1;
  }
  // A self-check (the updater tries a new program while the game may be open)
  // touches no save and needs no lock.
  std::optional<DataFolders> folders;
  std::optional<InstanceLock> lock;
  if (!options.launch.selfCheck) {
    Result<DataFolders> prepared = prepareDataFolders();
    if (!prepared) {
      fail(prepared.error());
      return 1;
    }
    Result<std::optional<InstanceLock>> claim = claimInstance(prepared->data);
    if (!claim) {
      fail(claim.error());
      return 1;
    }
    if (!claim.value()) return 0;  // the running game brought its window to the front
    folders = std::move(prepared.value());
    lock.emplace(std::move(*claim.value()));
  }
  // Decided only once this start is sure to open a window: a second start says nothing.
  RenderingPolicy rendering = chooseRendering(options.launch.compositing);
  bool relaunch = false;
  int code = 0;
  {
    App app(options, std::move(key.value()));
    app.compositing = rendering.compositing;
    code = play(app, folders, lock ? &*lock : nullptr);
    relaunch = app.relaunch;
  }
  // Let the web view's processes see the end of the view before a successor
  // opens the same storage.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  lock.reset();
  if (relaunch) startSuccessor(options);
  return code;
}

}  // namespace olvane::host::gtk

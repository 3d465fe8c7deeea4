/*
 * Two signals share one flag on the app: a committed load sets it, and the end of the web process
 * reads it to choose between ending the run with code 1 and loading the page again.
 */
#include "web_process.h"

#include "app.h"
#include "crash_notice.h"

namespace olvane::host::gtk {

namespace {

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Nothing here clears the flag, so a process that dies during a reload still counts as a crash.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<App*>(data)->pageCommitted = true;
}

void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* app = static_cast<App*>(data);
  // The host itself asked for this end, so it is no failure.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  if (!app->pageCommitted) {
    fail("the web view could not be created: its web process ended at start");
    app->exitCode = 1;
    app->end();
    return;
  }
  fail(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
           ? "the page's web process ran out of memory"
           : "the page's web process crashed");
  // The save is in storage: a new process loads the page, and the game goes on
  // from it.
  if (mayReload(app->pageDeaths, std::chrono::steady_clock::now())) {
    webkit_web_view_load_uri(app->webView, app->pageAddress.c_str());
    return;
  }
  fail("the page's web process died too often: the window says so and waits to be closed");
  // The app is not ended here.
  showCrashNotice(*app);
}

}  // namespace

void watchWebProcess(App& app) {
  g_signal_connect(app.webView, "load-changed", G_CALLBACK(onLoadChanged), &app);
  g_signal_connect(app.webView, "web-process-terminated", G_CALLBACK(onTerminated), &app);
}

}  // namespace olvane::host::gtk

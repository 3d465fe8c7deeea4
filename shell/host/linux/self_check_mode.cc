/*
 * A self-check run ends in one of two ways: a console line that completes the tally, or the time
 * limit. Both set the exit code before they end the app, and both read the same tally, which grows
 * with each line the page sends.
 */
#include "shell/host/linux/self_check_mode.h"

#include <cstdio>
#include <string>

#include "app.h"
#include "shell/host/core/scripts.h"
#include "shell/host/core/self_check.h"

namespace olvane::host::gtk {

namespace {

void finish(App& app, int code) {
  app.exitCode = code;
  if (code != kSelfCheckPassed) {
    fail(std::to_string(app.tally.failed) + " of " + std::to_string(kSelfCheckCount) +
         " self-checks failed");
  }
  app.end();
}

void onConsoleLine(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* app = static_cast<App*>(data);
  Text text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  std::printf("%s\n", text.get());
  // Whoever reads the output through a pipe gets each line at once, even if the program dies soon
  // after.
  std::fflush(stdout);
  // The tally gives no code while the run should go on.
  if (auto code = app->tally.take(text.get())) finish(*app, *code);
}

gboolean onTimeLimit(gpointer data) {
  auto* app = static_cast<App*>(data);
  fail("the self-check did not finish within " + std::to_string(kSelfCheckSeconds) + " s (" +
       std::to_string(app->tally.passed + app->tally.failed) + " of " +
       std::to_string(kSelfCheckCount) + " checks reported)");
  app->exitCode = kSelfCheckUnfinished;
  app->end();
  return G_SOURCE_CONTINUE;  // the app's watches remove it as the run ends
}

}  // namespace

void connectSelfCheck(App& app) {
  const std::string name(kConsoleHandler);
  webkit_user_content_manager_register_script_message_handler(app.scripts.get(), name.c_str());
  // The handler's name is the signal's detail, so messages for other handlers do not arrive here.
  const std::string signal = "script-message-received::" + name;
  g_signal_connect(app.scripts.get(), signal.c_str(), G_CALLBACK(onConsoleLine), &app);
  app.watches.emplace_back(g_timeout_add_seconds(kSelfCheckSeconds, onTimeLimit, &app));
}

}  // namespace olvane::host::gtk

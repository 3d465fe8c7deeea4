/*
 * Builds the web view in three stages: the context with its scheme and automation, the scripts and
 * settings, then the view made from them. The handlers connect last because they need app.webView.
 */
#include "web_view.h"

#include "app.h"
#include "automation.h"
#include "confirm_dialog.h"
#include "frame.h"
#include "input_guards.h"
#include "navigation_policy.h"
#include "page_requests.h"
#include "user_scripts.h"
#include "web_process.h"

namespace olvane::host::gtk {

void buildWebView(App& app, const std::optional<DataFolders>& folders) {
  app.context = makeWebContext(folders, app.options.tuning);
  registerPageScheme(app);
  allowAutomation(app);
  addUserScripts(app);
  auto settings = makeSettings(app.options.tuning, app.compositing);
  // WebKit takes the context, the content manager and the automation flag only at construction, so
  // they must be ready by now.
  app.webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context.get(),
                                             "settings", settings.get(), "user-content-manager",
                                             app.scripts.get(), "is-controlled-by-automation",
                                             gboolean(app.options.launch.automation), nullptr));
  guardInput(app.webView);
  connectFrame(app);
  connectNavigationPolicy(app.webView);
  connectConfirmDialog(app);
  watchWebProcess(app);
}

}  // namespace olvane::host::gtk

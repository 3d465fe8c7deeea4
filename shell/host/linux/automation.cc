/*
 * When the launch options ask for it, lets the web context accept a driver's session, tells that
 * session the program's name and version, and hands it the window's existing web view.
 */
#include "automation.h"

#include "app.h"
#include "shell/config.h"
#include "shell/version.h"

namespace olvane::host::gtk {

namespace {

WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer data) {
  return static_cast<App*>(data)->webView;
}

void onStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::kProductName.data());
  webkit_application_info_set_version(info, config::kVersionMajor, config::kVersionMinor,
                                      config::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The view is read from the App when the driver asks for it, so no second view is ever created
  // for a session.
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), data);
}

}  // namespace

void allowAutomation(App& app) {
  if (!app.options.launch.automation) return;
  webkit_web_context_set_automation_allowed(app.context.get(), TRUE);
  g_signal_connect(app.context.get(), "automation-started", G_CALLBACK(onStarted), &app);
}

}  // namespace olvane::host::gtk

#include "bridge_adapter.h"

#include <string>

#include "app.h"
#include "desktop.h"
#include "shell/host/core/bridge.h"
#include "shell/host/core/grant.h"
#include "shell/host/core/scripts.h"
#include "window_control.h"

namespace olvane::host::gtk {

namespace {

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto* app = static_cast<App*>(data);
  std::string message;
  if (jsc_value_is_string(value)) {
    Text text(jsc_value_to_string(value));
    message = text.get();
  }
  // WebKitGTK does not say which frame posted: the view's page stands for it, and
  // the invoke key, given to the top frame alone, tells the page from its frames.
  const char* page = app->webView ? webkit_web_view_get_uri(app->webView) : nullptr;
  AppWindow window(*app);
  AppDesktop desktop(*app);
  const BridgeHost bridge{gameGrant(), app->invokeKey, window, desktop};
  const Answer answer = dispatch(bridge, message, page ? page : "");
  if (!answer.ok) {
    webkit_script_message_reply_return_error_message(reply, answer.error.c_str());
    return TRUE;
  }
  JSCContext* js = jsc_value_get_context(value);
  auto result =
      adopt(answer.value.is_null() ? jsc_value_new_null(js)
                                   : jsc_value_new_from_json(js, answer.value.dump().c_str()));
  webkit_script_message_reply_return_value(reply, result.get());
  return TRUE;
}

}  // namespace

void connectBridge(App& app) {
  const std::string name(kBridgeHandler);
  webkit_user_content_manager_register_script_message_handler_with_reply(app.scripts.get(),
                                                                         name.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(app.scripts.get(), signal.c_str(), G_CALLBACK(onMessage), &app);
}

}  // namespace olvane::host::gtk

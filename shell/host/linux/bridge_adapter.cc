/*
 * Carries one page message to `dispatch` and its answer back. connectBridge registers the handler
 * name, then each message reaches onMessage, which builds the window and desktop adapters and
 * dispatches the text. An answer known at once is settled there. An operation that finishes later
 * settles through the reply kept by keptReply, so both ways end in settle.
 */
#include "bridge_adapter.h"

#include <memory>
#include <string>

#include "app.h"
#include "desktop.h"
#include "shell/host/core/bridge.h"
#include "shell/host/core/grant.h"
#include "shell/host/core/scripts.h"
#include "updater_bridge.h"
#include "window_control.h"

namespace olvane::host::gtk {

namespace {

void settle(WebKitScriptMessageReply* reply, JSCContext* js, const Answer& answer) {
  // A failed answer becomes an error for the page, which rejects its promise; a JSON null takes
  // the direct constructor and any other value goes through its JSON text.
  if (!answer) {
    webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
    return;
  }
  auto result = adopt(answer->is_null() ? jsc_value_new_null(js)
                                        : jsc_value_new_from_json(js, answer->dump().c_str()));
  webkit_script_message_reply_return_value(reply, result.get());
}

// The page's reply, kept for an operation that answers later.
Reply keptReply(WebKitScriptMessageReply* reply, JSCContext* js) {
  // Copies of the returned callback share one Kept, and the last copy to go releases both
  // references.
  struct Kept {
    Kept(WebKitScriptMessageReply* reply, JSCContext* js)
        : reply(webkit_script_message_reply_ref(reply)), js(JSC_CONTEXT(g_object_ref(js))) {}
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept() { webkit_script_message_reply_unref(reply); }
    // A raw pointer with its own unref, because this reply type is not a GObject and Ref would
    // call g_object_unref on it.
    WebKitScriptMessageReply* reply;
    Ref<JSCContext> js;
  };
  auto kept = std::make_shared<Kept>(reply, js);
  return [kept](const Answer& answer) { settle(kept->reply, kept->js.get(), answer); };
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto* app = static_cast<App*>(data);
  // Stays empty when the value is not a string, and is dispatched all the same.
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
  const BridgeHost bridge{gameGrant(), app->invokeKey, window, desktop, app->updater.get()};
  JSCContext* js = jsc_value_get_context(value);
  const std::optional<Answer> answer =
      dispatch(bridge, message, page ? page : "", keptReply(reply, js));
  // No value means the operation holds the kept reply and will answer through it.
  if (answer) settle(reply, js, *answer);
  // TRUE tells WebKit that the reply is taken care of, now or later.
  return TRUE;
}

}  // namespace

void connectBridge(App& app) {
  app.updater = makeUpdater(app);
  const std::string name(kBridgeHandler);
  webkit_user_content_manager_register_script_message_handler_with_reply(app.scripts.get(),
                                                                         name.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(app.scripts.get(), signal.c_str(), G_CALLBACK(onMessage), &app);
}

}  // namespace olvane::host::gtk

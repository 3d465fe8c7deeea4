/*
 * Answers the page's confirm dialogs with a modal GTK question, and leaves other dialog types and
 * automated views to WebKit by returning FALSE.
 */
#include "confirm_dialog.h"

#include "app.h"
#include "shell/config.h"

namespace olvane::host::gtk {

namespace {

gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  const auto* app = static_cast<const App*>(data);
  // Under WebKitWebDriver the driver answers dialogs itself.
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_CONFIRM ||
      webkit_web_view_is_controlled_by_automation(view)) {
    return FALSE;
  }
  // The page's text goes in as an argument to "%s", so a percent sign in it is not read as a
  // format.
  GtkWidget* box = gtk_message_dialog_new(
      app->window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(dialog));
  gtk_dialog_add_buttons(GTK_DIALOG(box), "Non", GTK_RESPONSE_NO, "Oui", GTK_RESPONSE_YES, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
  gtk_window_set_title(GTK_WINDOW(box), config::kWindowTitle.data());
  // Blocks in a nested main loop until there is a response. Only "Oui" confirms: Escape gives
  // GTK_RESPONSE_DELETE_EVENT, which counts as a refusal.
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_YES);
  return TRUE;
}

}  // namespace

void connectConfirmDialog(App& app) {
  g_signal_connect(app.webView, "script-dialog", G_CALLBACK(onScriptDialog), &app);
}

}  // namespace olvane::host::gtk

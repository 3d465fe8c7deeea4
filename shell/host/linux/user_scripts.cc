/*
 * Fills one content manager with scripts that run at document start in the top frame. The manager
 * must exist before the self-check and the bridge connect to it.
 */
#include "user_scripts.h"

#include <string>

#include "app.h"
#include "bridge_adapter.h"
#include "shell/config.h"
#include "shell/host/core/page_origin.h"
#include "shell/host/core/scripts.h"
#include "shell/host/linux/self_check_mode.h"

namespace olvane::host::gtk {

void addUserScripts(App& app) {
  app.scripts = adopt(webkit_user_content_manager_new());
  const std::string pages = pageAddressPattern();
  // These pointers borrow from `pages`, which must outlive each call of `add`.
  const gchar* const allow[] = {pages.c_str(), nullptr};
  auto add = [&](const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(app.scripts.get(), script);
    // The manager keeps its own reference.
    webkit_user_script_unref(script);
  };
  // Added first, the console script runs before the bridge and the extra scripts.
  if (app.options.launch.selfCheck) {
    connectSelfCheck(app);
    add(consoleScript());
  }
  connectBridge(app);
  add(bridgeScript(app.invokeKey, config::kWindowLabel));
  for (const std::string& extra : app.options.extraScripts) add(extra);
}

}  // namespace olvane::host::gtk

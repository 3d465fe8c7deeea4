// --automation: WebKitWebDriver drives the one web view (maintainers and tests).
#pragma once

namespace olvane::host::gtk {

struct App;

void allowAutomation(App& app);

}  // namespace olvane::host::gtk

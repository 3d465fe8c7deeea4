// Where the view may go: the game never leaves its origin, opens no window and
// has no use for frames from elsewhere.
#pragma once

#include <webkit2/webkit2.h>

namespace olvane::host::gtk {

void connectNavigationPolicy(WebKitWebView* view);

}  // namespace olvane::host::gtk

// Input that never reaches the page: files dropped on the window stay with the
// host, and the layout is never scaled by accident (no Ctrl+wheel, no pinch).
#pragma once

#include <webkit2/webkit2.h>

namespace olvane::host::gtk {

void guardInput(WebKitWebView* view);

}  // namespace olvane::host::gtk

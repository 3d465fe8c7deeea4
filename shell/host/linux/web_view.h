// The web view that shows the page, with every room of the host connected to it.
#pragma once

#include "web_view_settings.h"

namespace olvane::host::gtk {

struct App;

void buildWebView(App& app, const DataFolders& folders);

}  // namespace olvane::host::gtk

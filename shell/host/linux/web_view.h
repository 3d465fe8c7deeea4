// The web view that shows the page, with every room of the host connected to it.
#pragma once

#include <optional>

#include "web_view_settings.h"

namespace olvane::host::gtk {

struct App;

// Without folders the page's storage lives in memory and goes with the run.
void buildWebView(App& app, const std::optional<DataFolders>& folders);

}  // namespace olvane::host::gtk

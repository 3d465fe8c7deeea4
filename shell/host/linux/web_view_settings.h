// The web view's settings and web context: what the page relies on (scripts,
// sound and media without a gesture, storage, full screen) and the choices of
// memory and smoothness that the benchmark compares.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "common/result.h"
#include "gobject.h"
#include "host.h"

namespace olvane::host::gtk {

struct DataFolders {
  std::string data;  // local storage, the indexed database: the player's saves
  std::string cache;
};

// The folders under the XDG data and cache homes, the data folder created when
// missing; the reason when it cannot be.
Result<DataFolders> prepareDataFolders();

// Without folders, storage of its own in memory.
Ref<WebKitWebContext> makeWebContext(const std::optional<DataFolders>& folders,
                                     const Tuning& tuning);

Ref<WebKitSettings> makeSettings(const Tuning& tuning, bool compositing);

}  // namespace olvane::host::gtk

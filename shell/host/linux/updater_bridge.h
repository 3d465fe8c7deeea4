// The updater behind the bridge. A check, a download and an installation take
// network and disk time, so each runs on a worker thread and answers the page
// from the main loop; the page never waits on the window.
#pragma once

#include <memory>

#include "shell/host/core/bridge.h"

namespace olvane::host::gtk {

struct App;

// The run's updater, with the settings its launch allows (see
// core/updater_settings.h). When it goes, at the end of the run, it stops the
// requests still running, waits for its workers, and lets go of every release
// found, job and waiting reply, so no worker outlives what it reports to.
std::shared_ptr<Updates> makeUpdater(const App& app);

}  // namespace olvane::host::gtk

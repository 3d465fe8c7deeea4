// The relaunch: once the old run has ended, the same executable starts again
// with the same arguments.
#pragma once

#include "host.h"

namespace olvane::host::gtk {

// A successor that cannot start is not reported: the old process ends all the same.
void startSuccessor(const HostOptions& options);

}  // namespace olvane::host::gtk

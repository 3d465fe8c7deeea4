// The site's listening socket.
#pragma once

#include <string>

#include "common/result.h"

namespace olvane::site {

struct Listener {
  int socket = -1;
  // The port it listens on: the one asked for, or the one the system chose for 0.
  int port = 0;
};

// A non-blocking TCP socket listening on `address` (numeric, or a name such as
// localhost: its first address) and `port`, 0 for a free one; or why it cannot be.
Result<Listener> listenOn(const std::string& address, int port);

}  // namespace olvane::site

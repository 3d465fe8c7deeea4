// The site's listening socket.
#pragma once

#include <string>

namespace olvane::site {

struct Listener {
  int socket = -1;
  // The port it listens on: the one asked for, or the one the system chose for 0.
  int port = 0;
  // Why there is no socket.
  std::string error;
};

// A non-blocking TCP socket listening on `address` (numeric, or a name such as
// localhost: its first address) and `port`, 0 for a free one.
Listener listenOn(const std::string& address, int port);

}  // namespace olvane::site

// Carries the site over HTTP or HTTPS: the gate (gate.h) takes connections and waits
// for whole requests, workers answer them with cpp-httplib, and each request writes
// one line to the request log (request_log.h).
#pragma once

#include <functional>
#include <string>

#include "common/result.h"
#include "site/src/connection_limits.h"
#include "site/src/request_log.h"
#include "site/src/site.h"

namespace olvane::site {

struct ListenOptions {
  std::string address = "127.0.0.1";
  int port = 8787;
  // Both set: HTTPS with this certificate chain and private key (PEM files).
  std::string certFile;
  std::string keyFile;
  // Workers answering requests that have fully arrived.
  int threads = 64;
  // Deadlines and connection counts (`maxConnections` follows the process's limit on
  // open files when serving).
  ConnectionLimits limits;
};

// Serves until `stop` is called from another thread; `ready` hears the bound port.
// Done after an orderly stop; a failure when it cannot start.
Result<Done> serve(Site& site, const ListenOptions& options, RequestLog& log,
                   const std::function<void(int port)>& ready, std::function<void()>& stop);

}  // namespace olvane::site

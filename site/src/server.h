// Carries the site over HTTP or HTTPS with cpp-httplib, and writes one log line
// per request (never a header or a body, so no token or password reaches the log).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "site/src/site.h"

namespace olvane::site {

struct ListenOptions {
  std::string address = "127.0.0.1";
  int port = 8787;
  // Both set: HTTPS with this certificate chain and private key (PEM files).
  std::string certFile;
  std::string keyFile;
  int threads = 64;
};

// Serves until `stop` is called from another thread; `ready` hears the bound port.
// Returns an error text, empty after an orderly stop.
std::string serve(Site& site, const ListenOptions& options, std::FILE* log,
                  const std::function<void(int port)>& ready, std::function<void()>& stop);

}  // namespace olvane::site

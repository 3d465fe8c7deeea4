// The request log: one line per request, answered or refused, on stderr:
//   2026-05-01T12:00:00.000Z 203.0.113.7 GET /api/app/clicker 200 1234B 1.3ms
// time (UTC), the client's address, method, path (the query left out: it is no one
// else's business), status, the answer's body size, and the time from the request's
// first byte to its answer's last. Never a header or a body, so no token or password
// reaches it. Whatever the client wrote in its request line, one line stays one line:
// every byte outside printable ASCII, and the backslash, is written \xNN, so that a
// request can neither forge a line nor drive the terminal of a maintainer reading it.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "site/src/client_address.h"
#include "site/src/connection_limits.h"

namespace olvane::site {

struct LoggedRequest {
  // As the log names the client (RequestLog::client).
  std::string_view client;
  // As sent; either may be empty when the request line never came whole.
  std::string_view method;
  std::string_view target;
  int status = 0;
  size_t bodyBytes = 0;
  Clock::duration took{};
};

// `text` with every byte outside printable ASCII, and the backslash, written \xNN.
std::string escapedForLog(std::string_view text);
// The line for `request` at `time` (as the log writes it), newline included.
std::string logLine(std::string_view time, const LoggedRequest& request);

class RequestLog {
 public:
  // Writes to `file`, or nothing when it is null. `behindProxy`: the site runs behind
  // a proxy on this machine, which names the client in X-Real-IP.
  RequestLog(std::FILE* file, bool behindProxy) : file_(file), behindProxy_(behindProxy) {}

  // The client as the per-address limits count it: the connection's peer, or behind
  // the proxy the address the proxy named (`realIp`, empty when it named none).
  std::string_view client(const ClientAddress& peer, std::string_view realIp) const;
  // From any thread.
  void write(const LoggedRequest& request);

 private:
  std::FILE* file_;
  bool behindProxy_;
  std::mutex mutex_;
};

}  // namespace olvane::site

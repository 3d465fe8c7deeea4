// One request of a connection as the server library reads and answers it: the
// request, already received by the gate (its head as libraryHead() gives it, then its
// body), and the answer's writes, which must
// go within the answer's deadline (connection_limits.h). The library writes an
// answer's head and body separately; they are gathered and sent together, so that
// the client (or the proxy in front) wakes once for a short answer, not twice.
#pragma once

#include <httplib.h>

#include <string>

#include "site/src/connection.h"
#include "site/src/connection_limits.h"

namespace olvane::site {

class RequestStream : public httplib::Stream {
 public:
  // `head`: the request's head as the library is to read it; its body follows in what
  // `connection` holds, `bodyBytes` from `bodyAt`.
  RequestStream(Connection& connection, std::string head, size_t bodyAt, size_t bodyBytes,
                const ConnectionLimits& limits);

  bool is_readable() const override { return read_ < head_.size() + bodyBytes_; }
  bool is_writable() const override { return !failed_; }
  // The request ends where the gate found its end: the library never waits for more.
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  // Sends what the writes left gathered; false when the answer could not go.
  bool finish();
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return connection_.socket(); }

 private:
  Connection& connection_;
  std::string head_;
  size_t bodyAt_;
  size_t bodyBytes_;
  const ConnectionLimits& limits_;
  Clock::time_point start_ = Clock::now();
  size_t read_ = 0;
  size_t written_ = 0;
  std::string gathered_;
  bool failed_ = false;
};

}  // namespace olvane::site

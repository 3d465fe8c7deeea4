// One client connection: its non-blocking socket, its TLS session when the site serves
// HTTPS, and the bytes received and not yet answered. The gate (gate.h) reads into it
// without ever waiting; a worker then answers the request already in it, waiting only
// to write, under a deadline. One thread at a time uses it.
#pragma once

#include <openssl/ssl.h>

#include <string>
#include <string_view>

#include "site/src/client_address.h"
#include "site/src/connection_limits.h"

namespace olvane::site {

class Connection {
 public:
  // Takes `socket` and `tls` (null for plain HTTP, otherwise set up on that socket).
  Connection(int socket, SSL* tls, ClientAddress client);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  enum class Wait { kRead, kWrite, kClosed };
  // Carries the TLS handshake on, then reads what has arrived until `limit` bytes are
  // held; never waits. Says what the connection waits for next: kClosed once the
  // client has closed or failed (what it sent before is still held).
  Wait receive(size_t limit);
  // Whether request bytes can arrive yet: a TLS handshake is done, or there is none.
  bool open() const { return tls_ == nullptr || handshaken_; }
  // Bytes received and not yet consumed, from the start of the next request.
  std::string_view received() const;
  void consume(size_t bytes);
  // When the next request began: its first byte arrived, or, when it had arrived
  // while the one before was answered, that answer was done.
  Clock::time_point requestStarted() const { return requestStarted_; }
  // Whether the client closed its side.
  bool clientClosed() const { return clientClosed_; }

  // Writes all of `data`, waiting for the socket `stall` at most each time, and until
  // `deadline` in all.
  bool send(std::string_view data, Clock::duration stall, Clock::time_point deadline);
  // Writes what the socket takes at once: for the gate's short answers. Whether all
  // of it went.
  bool sendNow(std::string_view data);

  int socket() const { return socket_; }
  const ClientAddress& client() const { return client_; }
  const ClientAddress& local() const { return local_; }

 private:
  // What a TLS call that did not complete waits for.
  Wait tlsWait(int result);
  // Sends once; how many bytes went, 0 when the socket must be waited for (`wait`
  // says for what), -1 on failure.
  ssize_t sendOnce(std::string_view data, Wait& wait);

  int socket_;
  SSL* tls_;
  ClientAddress client_;
  ClientAddress local_;
  bool handshaken_ = false;
  bool failed_ = false;
  bool clientClosed_ = false;
  std::string received_;
  size_t consumed_ = 0;
  Clock::time_point requestStarted_{};
};

}  // namespace olvane::site

/*
 * Moves bytes between a non-blocking socket and its owner, through TLS or directly. receive
 * finishes the handshake, then fills a buffer that received shows and consume advances through;
 * send and sendNow both write through sendOnce and differ in whether they wait. A TLS call may
 * need the socket readable in order to write, or the reverse, so the wanted direction travels back
 * as a Wait.
 */
#include "site/src/connection.h"

#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace olvane::site {

namespace {

// Waits until the socket can be read or written, or `deadline` passes.
bool waitFor(int socket, Connection::Wait wait, Clock::time_point deadline) {
  pollfd entry{socket, static_cast<short>(wait == Connection::Wait::kWrite ? POLLOUT : POLLIN), 0};
  while (true) {
    // Rounded up: with 0.4 ms left, rounding down would give 0 and end the wait early. Recomputed
    // on each pass, so interrupted polls do not extend the deadline.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace

Connection::Connection(int socket, SSL* tls, ClientAddress client)
    : socket_(socket), tls_(tls), client_(std::move(client)) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    local_ = describeAddress(address);
  }
}

Connection::~Connection() {
  if (tls_ != nullptr) {
    // A close_notify when the session is sound; OpenSSL forbids it after a failure.
    if (handshaken_ && !failed_) {
      ERR_clear_error();
      SSL_shutdown(tls_);
    }
    SSL_free(tls_);
  }
  // Closing with unread bytes would reset the connection, and the client could lose
  // the answer just sent: end the sending side first, then drop what is there.
  shutdown(socket_, SHUT_WR);
  char discard[4096];
  // Bounded to 16 reads of 4096 bytes, 64 KiB, so a client that keeps sending cannot hold the
  // thread here.
  for (int i = 0; i < 16 && recv(socket_, discard, sizeof discard, 0) > 0; ++i) {
  }
  close(socket_);
}

// SSL_get_error also looks at the thread's error queue, which is why each TLS call is preceded by
// ERR_clear_error: a stale entry would pass for a failure of this session. An orderly close by the
// client leaves failed_ unset, so the destructor still answers with its own close_notify.
Connection::Wait Connection::tlsWait(int result) {
  int error = SSL_get_error(tls_, result);
  if (error == SSL_ERROR_WANT_READ) return Wait::kRead;
  if (error == SSL_ERROR_WANT_WRITE) return Wait::kWrite;
  if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_SSL) failed_ = true;
  clientClosed_ = true;
  return Wait::kClosed;
}

Connection::Wait Connection::receive(size_t limit) {
  if (!open()) {
    ERR_clear_error();
    int done = SSL_do_handshake(tls_);
    if (done != 1) return tlsWait(done);
    handshaken_ = true;
  }
  // Drops the consumed bytes only now; views handed out by received are invalid from here on.
  received_.erase(0, consumed_);
  consumed_ = 0;
  char chunk[16 * 1024];
  while (received_.size() < limit) {
    size_t room = std::min(sizeof chunk, limit - received_.size());
    ssize_t got = 0;
    if (tls_ != nullptr) {
      ERR_clear_error();
      int read = SSL_read(tls_, chunk, static_cast<int>(room));
      if (read <= 0) return tlsWait(read);
      got = read;
    } else {
      got = recv(socket_, chunk, room, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Wait::kRead;
      if (got <= 0) {
        clientClosed_ = true;
        return Wait::kClosed;
      }
    }
    // Only the first byte into an empty buffer starts the clock, so a client sending slowly cannot
    // renew its time. When bytes of the next request are already held, consume has set it.
    if (received_.empty()) requestStarted_ = Clock::now();
    received_.append(chunk, static_cast<size_t>(got));
  }
  return Wait::kRead;
}

std::string_view Connection::received() const {
  return std::string_view(received_).substr(consumed_);
}

// Moves the offset only: with 300 bytes held, consuming 200 leaves received showing the last 100.
void Connection::consume(size_t bytes) {
  consumed_ = std::min(received_.size(), consumed_ + bytes);
  requestStarted_ = Clock::now();
}

ssize_t Connection::sendOnce(std::string_view data, Wait& wait) {
  if (tls_ != nullptr) {
    ERR_clear_error();
    int sent =
        SSL_write(tls_, data.data(), static_cast<int>(std::min<size_t>(data.size(), INT_MAX)));
    if (sent > 0) return sent;
    wait = tlsWait(sent);
    return wait == Wait::kClosed ? -1 : 0;
  }
  while (true) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by default
    // ends the process.
    ssize_t sent = ::send(socket_, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent >= 0) return sent;
    if (errno == EINTR) continue;
    wait = Wait::kWrite;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

bool Connection::send(std::string_view data, Clock::duration stall, Clock::time_point deadline) {
  while (!data.empty()) {
    Wait wait = Wait::kWrite;
    ssize_t sent = sendOnce(data, wait);
    if (sent < 0) return false;
    data.remove_prefix(static_cast<size_t>(sent));
    // The stall time starts afresh at each wait, while the deadline stays fixed. When nothing was
    // sent, data is unchanged, as OpenSSL requires for repeating an unfinished SSL_write.
    if (sent == 0 && !waitFor(socket_, wait, std::min(Clock::now() + stall, deadline))) {
      return false;
    }
  }
  return true;
}

// On false, part of data may already have gone, and the caller is not told how much.
bool Connection::sendNow(std::string_view data) {
  Wait wait = Wait::kWrite;
  while (!data.empty()) {
    ssize_t sent = sendOnce(data, wait);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

}  // namespace olvane::site

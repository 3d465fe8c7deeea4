// The site's front door. On one thread, without ever waiting on a client, it accepts
// connections (so many per client address at most), carries their TLS handshakes, and
// holds each connection until a whole request has arrived within its deadline
// (connection_limits.h); only then does a worker take the connection and answer. The
// worker hands it back after, and a kept-alive connection waits here for its next
// request under the same rule. So a client that sends slowly, or not at all, holds a
// connection for a few seconds and never a worker. What it refuses itself (a head it
// cannot frame, a request too slow) it answers, logs and closes here.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "site/src/client_address.h"
#include "site/src/connection.h"
#include "site/src/connection_limits.h"
#include "site/src/request_frame.h"
#include "site/src/request_log.h"

namespace olvane::site {

class Gate {
 public:
  // Answers the whole request at the start of the connection, on a worker thread;
  // `last` asks to close the connection after. Says whether it stays open.
  using Answer = std::function<bool(Connection&, const RequestFrame&, bool last)>;
  // Runs a job on a worker thread.
  using Workers = std::function<void(std::function<void()>)>;

  // Takes `listener`, a listening socket; `tls` is null for plain HTTP.
  Gate(int listener, SSL_CTX* tls, const ConnectionLimits& limits, Workers workers, Answer answer,
       RequestLog& log);
  ~Gate();
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Serves until stop(), then waits for the workers to hand back every connection
  // (cutting those still answering after a grace period), closes them all and returns.
  void run();
  // From any thread, even before run().
  void stop();

 private:
  using Deadlines = std::multimap<Clock::time_point, uint64_t>;
  struct Held {
    std::unique_ptr<Connection> connection;
    Deadlines::iterator deadline;
    bool timed = false;
    bool bodyTimed = false;
    bool atWorker = false;
    // What epoll watches the socket for; 0 while it is not registered.
    uint32_t events = 0;
  };

  void acceptAll();
  void admit(int socket, ClientAddress client);
  void serve(uint64_t id, Held& held);
  void handOff(uint64_t id, Held& held, const RequestFrame& frame);
  void takeBack();
  void refuse(uint64_t id, const RequestFrame& frame);
  void close(uint64_t id);
  void expire();
  void beginStopping();
  void cutAnswersUnderWay();
  void watch(uint64_t id, Held& held, uint32_t events);
  void setDeadline(uint64_t id, Held& held, Clock::time_point at);
  int waitMs() const;

  int listener_;
  SSL_CTX* tls_;
  ConnectionLimits limits_;
  Workers workers_;
  Answer answer_;
  RequestLog& log_;
  int epoll_;
  int wake_;
  AddressSlots slots_;
  std::unordered_map<uint64_t, Held> held_;
  Deadlines deadlines_;
  uint64_t nextId_;
  size_t atWorkers_ = 0;
  bool stopping_ = false;
  Clock::time_point cutAt_{};
  bool cut_ = false;
  // While the process has no file descriptor left, accepting waits until then.
  Clock::time_point acceptPausedUntil_{};
  bool acceptPaused_ = false;
  // Connections the workers have answered, and whether each stays open.
  std::mutex returnedMutex_;
  std::vector<std::pair<uint64_t, bool>> returned_;
};

}  // namespace olvane::site

#include "site/src/gate.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>

#include "site/src/answers.h"

namespace olvane::site {

namespace {

// Identifiers in epoll's events: the two sockets of the gate's own, then connections.
constexpr uint64_t kListenerId = 0;
constexpr uint64_t kWakeId = 1;
// Added to the wake counter by stop(); a worker handing a connection back adds 1.
constexpr uint64_t kStopSignal = uint64_t{1} << 40;

// The whole answer to a request the gate refuses, in the site's error form.
struct Refusal {
  std::string bytes;
  size_t bodyBytes = 0;
};

Refusal refusal(int status, const ConnectionLimits& limits) {
  std::string_view reason = "Bad Request";
  std::string text = "Requête invalide.";
  if (status == 408) {
    reason = "Request Timeout";
    text = "Requête trop lente : réessaie.";
  } else if (status == 411) {
    reason = "Length Required";
    text = "Corps sans longueur annoncée (Content-Length).";
  } else if (status == 417) {
    reason = "Expectation Failed";
    text = "Attente inconnue (Expect) : seule 100-continue est comprise.";
  } else if (status == 431) {
    reason = "Request Header Fields Too Large";
    text = "En-têtes trop grands : " + kibibytes(limits.maxHeadBytes) + " au plus.";
  } else if (status == 505) {
    reason = "HTTP Version Not Supported";
    text = "Version de HTTP inconnue : HTTP/1.1 seulement.";
  }
  HttpResponse answer = textError(status, text);
  return {"HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\nContent-Type: " +
              answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
              "\r\nConnection: close\r\n\r\n" + answer.body,
          answer.body.size()};
}

void control(int epoll, int operation, int socket, uint32_t events, uint64_t id) {
  epoll_event event{};
  event.events = events;
  event.data.u64 = id;
  epoll_ctl(epoll, operation, socket, &event);
}

}  // namespace

Gate::Gate(int listener, SSL_CTX* tls, const ConnectionLimits& limits, Workers workers,
           Answer answer, RequestLog& log)
    : listener_(listener),
      tls_(tls),
      limits_(limits),
      workers_(std::move(workers)),
      answer_(std::move(answer)),
      log_(log),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      slots_(limits.perAddress),
      nextId_(kWakeId + 1) {
  control(epoll_, EPOLL_CTL_ADD, listener_, EPOLLIN, kListenerId);
  control(epoll_, EPOLL_CTL_ADD, wake_, EPOLLIN, kWakeId);
}

Gate::~Gate() {
  held_.clear();
  if (listener_ >= 0) ::close(listener_);
  ::close(wake_);
  ::close(epoll_);
}

void Gate::stop() {
  // One write and nothing after it: once run() has seen it, the gate may be gone.
  uint64_t signal = kStopSignal;
  [[maybe_unused]] auto written = write(wake_, &signal, sizeof signal);
}

void Gate::run() {
  epoll_event events[256];
  while (!stopping_ || atWorkers_ > 0) {
    if (acceptPaused_ && Clock::now() >= acceptPausedUntil_ && !stopping_) {
      acceptPaused_ = false;
      control(epoll_, EPOLL_CTL_MOD, listener_, EPOLLIN, kListenerId);
    }
    int count = epoll_wait(epoll_, events, std::size(events), waitMs());
    for (int i = 0; i < count; ++i) {
      uint64_t id = events[i].data.u64;
      if (id == kListenerId) {
        if (!stopping_) acceptAll();
      } else if (id == kWakeId) {
        takeBack();
      } else if (auto found = held_.find(id); found != held_.end() && !found->second.atWorker) {
        // One closed or handed to a worker earlier in this round is left alone.
        serve(id, found->second);
      }
    }
    expire();
    if (stopping_ && !cut_ && Clock::now() >= cutAt_) cutAnswersUnderWay();
  }
  held_.clear();
  deadlines_.clear();
}

int Gate::waitMs() const {
  int wait = acceptPaused_ ? 100 : -1;
  auto until = [&wait](Clock::time_point at) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now()).count();
    left = std::clamp<decltype(left)>(left, 0, 60'000);
    wait = wait < 0 ? static_cast<int>(left) : std::min(wait, static_cast<int>(left));
  };
  if (!deadlines_.empty()) until(deadlines_.begin()->first);
  if (stopping_ && !cut_) until(cutAt_);
  return wait;
}

void Gate::acceptAll() {
  // A bounded batch, so that the connections already held get their turn too.
  for (int i = 0; i < 64; ++i) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    int socket = accept4(listener_, reinterpret_cast<sockaddr*>(&address), &size,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket >= 0) {
      admit(socket, describeAddress(address));
    } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      acceptPaused_ = true;
      acceptPausedUntil_ = Clock::now() + std::chrono::milliseconds(100);
      control(epoll_, EPOLL_CTL_MOD, listener_, 0, kListenerId);
      return;
    } else if (errno != EINTR && errno != ECONNABORTED) {
      return;
    }
  }
}

void Gate::admit(int socket, ClientAddress client) {
  // Over either limit, the connection is closed before anything is read from it.
  if (held_.size() >= limits_.maxConnections || !slots_.take(client.key)) {
    ::close(socket);
    return;
  }
  int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // The socket counts as writable while little is left unsent, rather than once half
  // of a large send buffer is free: a client reading slowly still lets each write of
  // an answer make progress within its wait.
  int unsent = 64 * 1024;
  setsockopt(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &unsent, sizeof unsent);
  SSL* tls = nullptr;
  if (tls_ != nullptr) {
    tls = SSL_new(tls_);
    if (tls == nullptr || SSL_set_fd(tls, socket) != 1) {
      SSL_free(tls);
      ::close(socket);
      slots_.give(client.key);
      return;
    }
    SSL_set_accept_state(tls);
  }
  uint64_t id = nextId_++;
  Held& held = held_[id];
  held.connection = std::make_unique<Connection>(socket, tls, std::move(client));
  setDeadline(id, held, Clock::now() + limits_.head);
  watch(id, held, EPOLLIN);
}

void Gate::serve(uint64_t id, Held& held) {
  Connection& connection = *held.connection;
  auto wait = connection.receive(limits_.maxHeadBytes + limits_.maxBodyBytes);
  if (connection.open()) {
    auto frame = frameRequest(connection.received(), limits_.maxHeadBytes, limits_.maxBodyBytes);
    if (frame.state == RequestFrame::State::kWhole) return handOff(id, held, frame);
    if (frame.state == RequestFrame::State::kRefused) return refuse(id, frame);
    if (frame.headBytes > 0 && !held.bodyTimed) {
      held.bodyTimed = true;
      setDeadline(
          id, held,
          Clock::now() + allowance(limits_.bodyFloor, frame.bodyBytes, limits_.bodyBytesPerSecond));
      // The client waits to hear that its body will be read. A connection that cannot
      // take these few bytes at once could only get them cut, amid its answers.
      if (frame.expectsContinue && !connection.sendNow("HTTP/1.1 100 Continue\r\n\r\n")) {
        return close(id);
      }
    }
  }
  if (wait == Connection::Wait::kClosed) return close(id);
  watch(id, held, wait == Connection::Wait::kWrite ? EPOLLOUT : EPOLLIN);
}

void Gate::handOff(uint64_t id, Held& held, const RequestFrame& frame) {
  watch(id, held, 0);
  if (held.timed) deadlines_.erase(held.deadline);
  held.timed = false;
  held.atWorker = true;
  ++atWorkers_;
  Connection* connection = held.connection.get();
  // A client that has closed its side may have sent several requests before: each is
  // answered, and the connection ends with the last whole one.
  bool last = stopping_;
  if (connection->clientClosed()) {
    auto after = connection->received().substr(frame.headBytes + frame.bodyBytes);
    last = last || frameRequest(after, limits_.maxHeadBytes, limits_.maxBodyBytes).state ==
                       RequestFrame::State::kPartial;
  }
  workers_([this, id, connection, frame, last] {
    bool keep = false;
    try {
      keep = answer_(*connection, frame, last);
    } catch (const std::exception&) {
      keep = false;
    }
    // Pushed and signalled under the lock: once the gate has taken it back, this
    // worker touches the gate no more.
    std::lock_guard lock(returnedMutex_);
    returned_.emplace_back(id, keep);
    uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
  });
}

void Gate::takeBack() {
  uint64_t signals = 0;
  if (read(wake_, &signals, sizeof signals) == sizeof signals && signals >= kStopSignal) {
    beginStopping();
  }
  std::vector<std::pair<uint64_t, bool>> back;
  {
    std::lock_guard lock(returnedMutex_);
    back.swap(returned_);
  }
  for (auto [id, keep] : back) {
    --atWorkers_;
    Held& held = held_.at(id);
    held.atWorker = false;
    if (!keep || stopping_) {
      close(id);
      continue;
    }
    held.bodyTimed = false;
    setDeadline(id, held, Clock::now() + limits_.head);
    // The next request may be in already.
    serve(id, held);
  }
}

void Gate::refuse(uint64_t id, const RequestFrame& frame) {
  Connection& connection = *held_.at(id).connection;
  auto answer = refusal(frame.status, limits_);
  connection.sendNow(answer.bytes);
  std::string_view received = connection.received();
  log_.write({log_.client(connection.client(), frame.realIp.of(received)),
              frame.method.of(received), frame.target.of(received), frame.status, answer.bodyBytes,
              Clock::now() - connection.requestStarted()});
  close(id);
}

void Gate::close(uint64_t id) {
  auto found = held_.find(id);
  Held& held = found->second;
  watch(id, held, 0);
  if (held.timed) deadlines_.erase(held.deadline);
  slots_.give(held.connection->client().key);
  held_.erase(found);
}

void Gate::expire() {
  auto now = Clock::now();
  while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
    uint64_t id = deadlines_.begin()->second;
    Connection& connection = *held_.at(id).connection;
    // A client that began a request hears why it ends; an idle one is simply closed.
    if (connection.open() && !connection.received().empty()) {
      auto frame = frameRequest(connection.received(), limits_.maxHeadBytes, limits_.maxBodyBytes);
      frame.status = 408;
      refuse(id, frame);
    } else {
      close(id);
    }
  }
}

void Gate::beginStopping() {
  if (stopping_) return;
  stopping_ = true;
  cutAt_ = Clock::now() + limits_.stopGrace;
  control(epoll_, EPOLL_CTL_DEL, listener_, 0, kListenerId);
  ::close(listener_);
  listener_ = -1;
  std::vector<uint64_t> waiting;
  for (const auto& [id, held] : held_) {
    if (!held.atWorker) waiting.push_back(id);
  }
  for (uint64_t id : waiting) close(id);
}

void Gate::cutAnswersUnderWay() {
  cut_ = true;
  // The worker's next wait on the socket ends at once and it gives the connection back.
  for (const auto& [id, held] : held_) {
    if (held.atWorker) shutdown(held.connection->socket(), SHUT_RDWR);
  }
}

void Gate::watch(uint64_t id, Held& held, uint32_t events) {
  if (held.events == events) return;
  int socket = held.connection->socket();
  if (events == 0) {
    control(epoll_, EPOLL_CTL_DEL, socket, 0, id);
  } else {
    control(epoll_, held.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, socket, events, id);
  }
  held.events = events;
}

void Gate::setDeadline(uint64_t id, Held& held, Clock::time_point at) {
  if (held.timed) deadlines_.erase(held.deadline);
  held.deadline = deadlines_.emplace(at, id);
  held.timed = true;
}

}  // namespace olvane::site

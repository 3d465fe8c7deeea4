// How long and how much a client may take over one request, and how many connections
// it may hold: the figures the gate (gate.h) and the answers' writes (request_stream.h)
// enforce, and that `--help` and the README state.
#pragma once

#include <chrono>
#include <cstddef>

#include "site/src/site_config.h"

namespace olvane::site {

using Clock = std::chrono::steady_clock;

struct ConnectionLimits {
  // From the moment a connection opens, or its last answer is sent, until its next
  // request line and headers are all in (the TLS handshake of a new one included).
  std::chrono::milliseconds head{5'000};
  // Then the body: this long, plus a second for each `bodyBytesPerSecond` announced.
  std::chrono::milliseconds bodyFloor{5'000};
  size_t bodyBytesPerSecond = 1024;
  // While an answer is written, the client must take some of it at least this often,
  // and all of it within `answerFloor` plus a second for each `answerBytesPerSecond`,
  // so that a client reading slowly, or not at all, frees its worker in the end.
  std::chrono::milliseconds answerStall{10'000};
  std::chrono::milliseconds answerFloor{10'000};
  size_t answerBytesPerSecond = 4096;
  // Once the site is told to stop, answers under way get this long to finish.
  std::chrono::milliseconds stopGrace{5'000};
  // A request line and headers beyond this get 431; a body beyond it 413.
  size_t maxHeadBytes = 16 * 1024;
  size_t maxBodyBytes = kMaxBodyBytes;
  // Connections one client address (an IPv6 /64) may hold open at once, and all
  // together; those over either are closed as soon as they are accepted.
  size_t perAddress = 32;
  size_t maxConnections = 1024;
};

// The time allowed for `bytes` at `bytesPerSecond` after a fixed `floor`.
inline Clock::duration allowance(std::chrono::milliseconds floor, size_t bytes,
                                 size_t bytesPerSecond) {
  return floor + std::chrono::milliseconds(bytes * 1000 / bytesPerSecond);
}

}  // namespace olvane::site

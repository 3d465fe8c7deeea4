// Where the next request on a connection ends, read from the bytes received so far.
// The gate hands a connection to a worker only once its whole request is in, so that
// a client sending slowly holds a connection, never a thread; the body's length must
// therefore be known from the head (Content-Length), as the game and browsers send it.
#pragma once

#include <cstddef>
#include <string_view>

namespace olvane::site {

struct RequestFrame {
  enum class State {
    kPartial,  // more bytes are needed
    kWhole,    // the request is all in: `headBytes` then `bodyBytes`
    kRefused,  // answer `status` and close the connection
  };
  State state = State::kPartial;
  // The request line and headers, blank line included; 0 until they are all in.
  size_t headBytes = 0;
  // The body announced by Content-Length; 0 when that is over the limit.
  size_t bodyBytes = 0;
  // A body over the limit was announced: the head goes on alone, to be answered 413,
  // and the connection is closed after, its body unread.
  bool bodyTooLarge = false;
  int status = 0;
};

// `received` starts at the request's first byte and may run past its end.
RequestFrame frameRequest(std::string_view received, size_t maxHeadBytes, size_t maxBodyBytes);

}  // namespace olvane::site

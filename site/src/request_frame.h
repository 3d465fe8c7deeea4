// Where the next request on a connection ends, read from the bytes received so far,
// and whether its head is sound. The gate hands a connection to a worker only once its
// whole request is in, so that a client sending slowly holds a connection, never a
// thread; the body's length must therefore be known from the head (Content-Length),
// as the game and browsers send it.
//
// The head is held to the letter of HTTP/1.1 (RFC 9112, 9110): every line ends in
// CRLF; no NUL, bare CR or other control byte; field names are tokens right against
// their colon; no folded line; one Host, required in HTTP/1.1. A proxy in front that
// reads a lenient head otherwise than the site would let one request pass for two;
// such a head is refused, and the connection closed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace olvane::site {

// A stretch of the received bytes, counted from the request's first byte.
struct Span {
  size_t at = 0;
  size_t size = 0;
  std::string_view of(std::string_view received) const { return received.substr(at, size); }
};

struct RequestFrame {
  enum class State {
    kPartial,  // more bytes are needed
    kWhole,    // the request is all in: `headBytes` then `bodyBytes`
    kRefused,  // answer `status` and close the connection
  };
  State state = State::kPartial;
  // The request line and headers, blank line included (and the empty lines a client
  // may send before the request line); 0 until they are all in.
  size_t headBytes = 0;
  // The body announced by Content-Length; 0 when that is over the limit.
  size_t bodyBytes = 0;
  // A body over the limit was announced: the head goes on alone, to be answered 413,
  // and the connection is closed after, its body unread.
  bool bodyTooLarge = false;
  int status = 0;
  // The method and target as sent, for the log: there as soon as the request line
  // has arrived, also when the request is refused.
  Span method;
  Span target;
  // The X-Real-IP field, by which a proxy in front names the client.
  Span realIp;
  // The client asked for the connection to close after the answer (Connection: close,
  // or HTTP/1.0 without keep-alive).
  bool closeAfter = false;
  // The client waits for 100 Continue before sending the body it announced.
  bool expectsContinue = false;
};

// `received` starts at the request's first byte and may run past its end.
RequestFrame frameRequest(std::string_view received, size_t maxHeadBytes, size_t maxBodyBytes);

// The head of a request framed whole, as the server library is to read it: from the
// request line on, without the fields the site's transport answers itself, Range
// (only files take it, see byte_ranges.h) and Expect (the gate sends 100 Continue).
struct LibraryHead {
  std::string text;
  // The Range field's value, empty without one.
  std::string range;
};
LibraryHead libraryHead(std::string_view head);

}  // namespace olvane::site

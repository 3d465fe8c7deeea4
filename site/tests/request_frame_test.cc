/*
 * Checks how raw received bytes are divided into requests before the HTTP library sees them.
 * frameRequest is given all the bytes so far and reports a partial, whole or refused request, with
 * the sizes of its head and body; it can be asked again as more arrive. Positions in its answer
 * refer to the received text, so they are read against that same text. libraryHead then prepares
 * the head for the library, without the fields handled elsewhere.
 */
#include "site/src/request_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::site {
namespace {

// Small limits keep the oversized cases short. Tests whose heads run past 64 bytes pass 128
// instead.
constexpr size_t kHead = 64;
constexpr size_t kBody = 100;

TEST(RequestFrames, ARequestIsWholeOnlyOnceItsHeadAndAnnouncedBodyAreIn) {
  using State = RequestFrame::State;
  const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
  // The odd case and the spaces are deliberate: field names match in any case, and blanks around
  // the length are dropped before it is read as 5.
  const std::string post = "POST /x HTTP/1.1\r\nHost: a\r\ncontent-LENGTH:  5 \r\n\r\n";
  struct Case {
    std::string received;
    State state;
    size_t headBytes, bodyBytes;
  };
  // A partial request reports sizes of zero until its head is complete; from then on headBytes and
  // bodyBytes are known even while the body is missing. Empty lines before the request count in
  // headBytes, so get after two of them gives its size plus 4, and the caller can drop exactly
  // what was used.
  const Case cases[] = {
      {"", State::kPartial, 0, 0},
      {"GET / HTTP/1.1\r\nHost: a\r\n", State::kPartial, 0, 0},  // headers still coming
      {get, State::kWhole, get.size(), 0},
      {get + "GET /next", State::kWhole, get.size(), 0},  // the next one is not counted
      {post + "abc", State::kPartial, post.size(), 5},    // the body is still coming
      {post + "abcde", State::kWhole, post.size(), 5},
      {post + "abcdeGET", State::kWhole, post.size(), 5},
      {"\r\n\r\n" + get, State::kWhole, get.size() + 4, 0},  // empty lines before it pass
      {"GET / HTTP/1.1\r", State::kPartial, 0, 0},           // its line feed still coming
  };
  for (const auto& c : cases) {
    auto frame = frameRequest(c.received, kHead, kBody);
    EXPECT_EQ(frame.state, c.state) << c.received;
    EXPECT_EQ(frame.headBytes, c.headBytes) << c.received;
    EXPECT_EQ(frame.bodyBytes, c.bodyBytes) << c.received;
    EXPECT_FALSE(frame.bodyTooLarge) << c.received;
  }
}

TEST(RequestFrames, WhatIsNotHttpToTheLetterIsRefusedWithItsStatus) {
  struct Case {
    std::string received;
    int status;
  };
  const std::string get = "GET / HTTP/1.1\r\n";
  const std::string host = "Host: a\r\n";
  // Most faults give 400, and a few have their own status: 431 for a head over the limit, 411 for
  // a Transfer-Encoding, 417 for an unknown expectation and 505 for another HTTP version. Two
  // Content-Length fields are refused even when they agree. The chunked case has no Host either
  // and still gets 411, so that answer comes before the one for a missing Host.
  const Case cases[] = {
      {std::string(kHead + 1, 'a'), 431},                              // no end in sight
      {"GET /" + std::string(kHead, 'a') + " HTTP/1.1\r\n\r\n", 431},  // ends too late
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 400},
      // Refused as soon as they arrive, the head's end unseen.
      {"GET / HTTP/1.1\nHost: a\n", 400},                // bare line feeds
      {"GET /a\rb HTTP/1.1\r\n", 400},                   // bare carriage return
      {get + "X: a" + std::string(1, '\0') + "b", 400},  // NUL
      {"GET / HTTP/1.1\r\nX: \x1b[31m", 400},
      {"GET / HTTP/1.1\r\nX: \x7f", 400},
      // The request line: one space between three words, a known version.
      {"GET  / HTTP/1.1\r\n" + host + "\r\n", 400},
      {"GET /\tx HTTP/1.1\r\n" + host + "\r\n", 400},
      {"GET /caf\xc3\xa9 HTTP/1.1\r\n" + host + "\r\n", 400},
      {"G(T / HTTP/1.1\r\n" + host + "\r\n", 400},
      {"GET / HTTP/1.1 \r\n" + host + "\r\n", 400},
      {"GET /\r\n" + host + "\r\n", 400},
      {"GET / http/1.1\r\n" + host + "\r\n", 400},
      {"GET / HTTP/2.0\r\n" + host + "\r\n", 505},
      // Fields.
      {get + "Host : a\r\n\r\n", 400},                // space before the colon
      {get + host + "X-A\t: 1\r\n\r\n", 400},         // tab before the colon
      {get + host + "X: 1\r\n folded\r\n\r\n", 400},  // obs-fold
      {get + host + "X: 1\r\n\tfolded\r\n\r\n", 400},
      {get + host + "no colon\r\n\r\n", 400},
      {get + host + ": no name\r\n\r\n", 400},
      {get + host + "X\xc3\xa9: 1\r\n\r\n", 400},  // a name outside the tokens
      {get + "\r\n", 400},                         // HTTP/1.1 without Host
      {get + host + host + "\r\n", 400},           // two of them
      {get + "Host: a b\r\n\r\n", 400},
      {get + "Host: a/b\r\n\r\n", 400},
      {get + "Host: a:8x\r\n\r\n", 400},
      {get + "Host: [::1\r\n\r\n", 400},
      {get + host + "Expect: teapot\r\n\r\n", 417},
      {get + host + "Expect: 100-continue, teapot\r\n\r\n", 417},
  };
  for (const auto& c : cases) {
    auto frame = frameRequest(c.received, kHead, kBody);
    EXPECT_EQ(frame.state, RequestFrame::State::kRefused) << c.received;
    EXPECT_EQ(frame.status, c.status) << c.received;
  }
}

TEST(RequestFrames, SoundHeadsPassWithWhatTheGateMustKnow) {
  struct Case {
    std::string head;
    bool closeAfter, expectsContinue;
  };
  // HTTP/1.1 keeps the connection unless Close is among the Connection values, and HTTP/1.0 closes
  // it unless Keep-Alive is. Both words match in any case.
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost: olvane.fr:443\r\nX-Tab:\tvalue\t\r\n\r\n", false, false},
      {"GET / HTTP/1.1\r\nHost: [2001:db8::1]:8787\r\n\r\n", false, false},
      {"GET / HTTP/1.1\r\nHost:\r\nX: caf\xc3\xa9\r\n\r\n", false, false},  // empty host, obs-text
      {"GET / HTTP/1.1\r\nHost: a\r\nConnection: keep-alive, Close\r\n\r\n", true, false},
      {"GET / HTTP/1.0\r\n\r\n", true, false},  // HTTP/1.0 needs no Host
      {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", false, false},
      {"POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-Continue\r\nContent-Length: 2\r\n\r\n", false,
       true},
      // Nothing to wait for: no body, or an HTTP/1.0 client that sends it anyway.
      {"POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\n\r\n", false, false},
      {"POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n", true, false},
  };
  for (const auto& c : cases) {
    auto frame = frameRequest(c.head, 128, kBody);
    // Not refused is all that can be asked here: the cases that announce two bytes of body send
    // none, so they are still partial.
    EXPECT_NE(frame.state, RequestFrame::State::kRefused) << c.head;
    EXPECT_EQ(frame.headBytes, c.head.size()) << c.head;
    EXPECT_EQ(frame.closeAfter, c.closeAfter) << c.head;
    EXPECT_EQ(frame.expectsContinue, c.expectsContinue) << c.head;
  }
}

TEST(RequestFrames, TheLogGetsTheRequestLineEvenFromARefusal) {
  // The escape byte makes this a refusal, yet method and target must still be found, past the
  // empty line at the start. They come back with their control bytes as received, so whoever
  // prints them has to deal with those.
  const std::string received = "\r\nGET /a\x1b]0;x\x07 HTTP/1.1\r\n";
  auto frame = frameRequest(received, kHead, kBody);
  EXPECT_EQ(frame.state, RequestFrame::State::kRefused);
  EXPECT_EQ(frame.method.of(received), "GET");
  EXPECT_EQ(frame.target.of(received), "/a\x1b]0;x\x07");

  const std::string proxied = "GET /x?y HTTP/1.1\r\nHost: a\r\nX-Real-IP:  203.0.113.7 \r\n\r\n";
  frame = frameRequest(proxied, kHead, kBody);
  EXPECT_EQ(frame.target.of(proxied), "/x?y");
  // The blanks on both sides of the value are not part of the address.
  EXPECT_EQ(frame.realIp.of(proxied), "203.0.113.7");
}

TEST(RequestFrames, TheLibraryReadsTheHeadWithoutWhatTheTransportAnswers) {
  auto head = libraryHead(
      "\r\nGET /range:1 HTTP/1.1\r\nHost: a\r\nrange: bytes=0-1 \r\nExpect: 100-continue\r\n"
      "X-Range: 1\r\n\r\n");
  // Range and Expect are removed by their whole name in any case, so X-Range and the range: in the
  // target stay. The empty line at the start goes too, and the range value is returned apart,
  // trimmed.
  EXPECT_EQ(head.text, "GET /range:1 HTTP/1.1\r\nHost: a\r\nX-Range: 1\r\n\r\n");
  EXPECT_EQ(head.range, "bytes=0-1");
}

TEST(RequestFrames, ABodyOverTheLimitLetsTheHeadGoOnAlone) {
  // The first length is one over the limit of 100. The second does not fit in 64 bits and must
  // count as too large too, neither wrapping round to a small number nor being refused as
  // malformed.
  for (std::string length : {"101", "99999999999999999999999"}) {
    std::string head = "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: " + length + "\r\n\r\n";
    auto frame = frameRequest(head, 128, kBody);
    EXPECT_EQ(frame.state, RequestFrame::State::kWhole) << length;
    EXPECT_TRUE(frame.bodyTooLarge) << length;
    EXPECT_EQ(frame.headBytes, head.size()) << length;
    // With a body size of zero the request is whole at the end of its head, so it can be answered
    // without waiting for a body that will not be taken.
    EXPECT_EQ(frame.bodyBytes, 0U) << length;
  }
}

}  // namespace
}  // namespace olvane::site

#include "site/src/request_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::site {
namespace {

constexpr size_t kHead = 64;
constexpr size_t kBody = 100;

TEST(RequestFrames, ARequestIsWholeOnlyOnceItsHeadAndAnnouncedBodyAreIn) {
  using State = RequestFrame::State;
  const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
  const std::string post = "POST /x HTTP/1.1\r\ncontent-LENGTH:  5 \r\n\r\n";
  struct Case {
    std::string received;
    State state;
    size_t headBytes, bodyBytes;
  };
  const Case cases[] = {
      {"", State::kPartial, 0, 0},
      {"GET / HTTP/1.1\r\nHost: a\r\n", State::kPartial, 0, 0},  // headers still coming
      {get, State::kWhole, get.size(), 0},
      {get + "GET /next", State::kWhole, get.size(), 0},  // the next one is not counted
      {post + "abc", State::kPartial, post.size(), 5},    // the body is still coming
      {post + "abcde", State::kWhole, post.size(), 5},
      {post + "abcdeGET", State::kWhole, post.size(), 5},
      {"GET / HTTP/1.1\nHost: a\n\r\n", State::kWhole, 25, 0},  // bare line feeds before the end
  };
  for (const auto& c : cases) {
    auto frame = frameRequest(c.received, kHead, kBody);
    EXPECT_EQ(frame.state, c.state) << c.received;
    EXPECT_EQ(frame.headBytes, c.headBytes) << c.received;
    EXPECT_EQ(frame.bodyBytes, c.bodyBytes) << c.received;
    EXPECT_FALSE(frame.bodyTooLarge) << c.received;
  }
}

TEST(RequestFrames, WhatCannotBeFramedIsRefusedWithItsStatus) {
  struct Case {
    std::string received;
    int status;
  };
  const Case cases[] = {
      {std::string(kHead + 1, 'a'), 431},                              // no end in sight
      {"GET /" + std::string(kHead, 'a') + " HTTP/1.1\r\n\r\n", 431},  // ends too late
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    auto frame = frameRequest(c.received, kHead, kBody);
    EXPECT_EQ(frame.state, RequestFrame::State::kRefused) << c.received;
    EXPECT_EQ(frame.status, c.status) << c.received;
  }
}

TEST(RequestFrames, ABodyOverTheLimitLetsTheHeadGoOnAlone) {
  for (std::string length : {"101", "99999999999999999999999"}) {
    std::string head = "POST / HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n";
    auto frame = frameRequest(head, 128, kBody);
    EXPECT_EQ(frame.state, RequestFrame::State::kWhole) << length;
    EXPECT_TRUE(frame.bodyTooLarge) << length;
    EXPECT_EQ(frame.headBytes, head.size()) << length;
    EXPECT_EQ(frame.bodyBytes, 0U) << length;
  }
}

}  // namespace
}  // namespace olvane::site

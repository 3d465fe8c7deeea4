/*
 * Checks how one HTTP request becomes one line of the log, and whose address that line carries.
 * The first test runs the escaping alone, the second compares whole lines, and the third covers
 * the choice between the connection's address and a forwarded one. Both RequestLog objects get a
 * null first argument, as only client() is called on them.
 */
#include "site/src/request_log.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::site {
namespace {

using std::chrono::microseconds;

TEST(RequestLog, WhatAClientWroteCanNeitherBreakALineNorReachTheTerminal) {
  struct Case {
    std::string text, logged;
  };
  const Case cases[] = {
      {"/api/app/clicker", "/api/app/clicker"},
      {"/a\rFORGED", "/a\\x0dFORGED"},
      {"/a\n2026-01-01T00:00:00.000Z", "/a\\x0a2026-01-01T00:00:00.000Z"},
      {"/\x1b]0;title\x07", "/\\x1b]0;title\\x07"},
      {"/\x1b[31mred", "/\\x1b[31mred"},
      {std::string("/a\0b", 4), "/a\\x00b"},
      {"/\x7f", "/\\x7f"},
      {"/\xc2\x9b"
       "31m",
       "/\\xc2\\x9b31m"},  // a C1 control, in UTF-8
      {"/\x9b", "/\\x9b"},
      {"/a b", "/a\\x20b"},
      // Written by the client, a backslash could pass for an escape of ours.
      {"/\\x0d", "/\\x5cx0d"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapedForLog(c.text), c.logged) << c.logged;
}

TEST(RequestLog, EachLineHasEveryFieldOnce) {
  const std::string time = "2026-05-01T12:00:00.000Z";
  struct Case {
    LoggedRequest request;
    std::string line;
  };
  const std::string longPath = "/" + std::string(300, 'a');
  // An empty method or path becomes a dash, so the fields keep their places. The query is dropped,
  // a longer path is cut after 200 characters, and microseconds print as milliseconds with one
  // decimal: 5'000'400 gives 5000.4ms.
  const Case cases[] = {
      {{"127.0.0.1", "GET", "/x?token=secret", 200, 12, microseconds(1250)},
       time + " 127.0.0.1 GET /x 200 12B 1.2ms\n"},
      {{"203.0.113.7", "", "", 408, 35, microseconds(5'000'400)},
       time + " 203.0.113.7 - - 408 35B 5000.4ms\n"},
      {{"::1", "G\x1bT", longPath, 400, 18, {}},
       time + " ::1 G\\x1bT " + longPath.substr(0, 200) + "… 400 18B 0.0ms\n"},
      {{"1.2.3.4 GET", "GET", "/", 200, 1, {}}, time + " 1.2.3.4\\x20GET GET / 200 1B 0.0ms\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(logLine(time, c.request), c.line);
}

TEST(RequestLog, BehindTheProxyTheClientIsTheOneItNames) {
  ClientAddress loopback{"127.0.0.1", 5000, "127.0.0.1"};
  ClientAddress remote{"198.51.100.2", 5000, "198.51.100.2"};
  RequestLog behind(nullptr, true);
  RequestLog direct(nullptr, false);
  EXPECT_EQ(behind.client(loopback, "203.0.113.7"), "203.0.113.7");
  EXPECT_EQ(behind.client(loopback, ""), "127.0.0.1");
  EXPECT_EQ(behind.client(remote, "203.0.113.7"), "198.51.100.2");
  EXPECT_EQ(direct.client(loopback, "203.0.113.7"), "127.0.0.1");
}

}  // namespace
}  // namespace olvane::site

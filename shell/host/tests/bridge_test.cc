/*
 * Sends JSON requests through dispatch and compares both the answer and the calls that reach a
 * recording window, desktop or updater. The table tests build fresh fakes and a fresh BridgeHost
 * for each case, so recorded calls belong to that case alone. A refused request must answer at
 * once and leave the fakes untouched, while a handler's own failure comes after its call was
 * recorded. Accepted updater operations take another path: dispatch returns no answer, the fake
 * keeps the reply, and the test calls it later to settle the page's promise.
 */
#include "shell/host/core/bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvane::host {
namespace {

// The host is built with this key and request() sends it unless a test passes another one. Its
// characters need no escaping in JSON.
constexpr std::string_view kKey = "HelloWorldHelloWorld";
constexpr std::string_view kOrigin = "olvane://app";

// Records what the bridge asked of the window and the desktop.
struct FakeHost : WindowControl, Desktop {
  // In call order, each entry holds the operation and its argument if it has one, so a test
  // notices a wrong target as well as an extra call.
  std::vector<std::string> calls;
  // Read at each exists call, so a test can close the window after the host is built.
  bool windowAlive = true;
  std::optional<std::string> openFailure;  // what the handler answers, when it refuses

  bool exists(std::string_view label) const override { return windowAlive && label == "main"; }
  void minimize(std::string_view label) override {
    calls.push_back("minimize " + std::string(label));
  }
  void toggleMaximize(std::string_view label) override {
    calls.push_back("toggleMaximize " + std::string(label));
  }
  void close(std::string_view label) override { calls.push_back("close " + std::string(label)); }
  void showMenu(std::string_view label) override {
    calls.push_back("showMenu " + std::string(label));
  }
  void startDragging(std::string_view label) override {
    calls.push_back("startDragging " + std::string(label));
  }
  Result<Done> openAddress(std::string_view address) override {
    // Recorded before the refusal below, so a failed opening still shows that the bridge passed
    // the address on.
    calls.push_back("open " + std::string(address));
    if (openFailure) return Failure{*openFailure};
    return Done{};
  }
  void requestRelaunch() override { calls.push_back("relaunch"); }
};

// Joins text and escapes nothing: extra must start with a comma and hold ready JSON members, such
// as ,"label":"main". A test can therefore write a JSON escape or a member of the wrong type, and
// the bridge's parser sees it exactly as written.
std::string request(std::string_view op, std::string_view extra = "", std::string_view key = kKey) {
  return R"({"key":")" + std::string(key) + R"(","op":")" + std::string(op) + "\"" +
         std::string(extra) + "}";
}

// The text the page's promise rejects with; empty when it resolves or waits.
std::string refusalOf(const std::optional<Answer>& answer) {
  return answer && !answer->ok() ? answer->error() : "";
}

// An accepted case has an empty error and the one call it causes; a refused case has a text and no
// calls.
struct Case {
  std::string message;
  std::string origin;
  bool ok;
  std::string error;
  std::vector<std::string> calls;
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    FakeHost fake;
    // The same fake serves as window and desktop, so one list keeps the order of their calls. No
    // updater is given, and the "not available" refusal of updater.check depends on that.
    BridgeHost host{gameGrant(), kKey, fake, fake};
    std::optional<Answer> answer = dispatch(host, c.message, c.origin);
    // Waiting counts as not ok here. The text compared next tells it from a rejection, since each
    // refused case expects a non-empty error.
    EXPECT_EQ(answer && answer->ok(), c.ok) << c.message;
    EXPECT_EQ(refusalOf(answer), c.error) << c.message;
    EXPECT_EQ(fake.calls, c.calls) << c.message;
  }
}

TEST(Bridge, ThePageOperationsReachTheWindowAndTheDesktop) {
  expectCases({
      {request("window.minimize", R"(,"label":"main")"),
       "olvane://app",
       true,
       "",
       {"minimize main"}},
      {request("window.toggleMaximize", R"(,"label":"main")"),
       "olvane://app",
       true,
       "",
       {"toggleMaximize main"}},
      {request("window.close", R"(,"label":"main")"), "olvane://app", true, "", {"close main"}},
      {request("window.startDragging", R"(,"label":"main")"),
       "olvane://app",
       true,
       "",
       {"startDragging main"}},
      {request("window.showMenu", R"(,"label":"main")"),
       "olvane://app",
       true,
       "",
       {"showMenu main"}},
      {request("opener.openUrl", R"(,"url":"https://olvane.example/profil/ana")"),
       "olvane://app",
       true,
       "",
       {"open https://olvane.example/profil/ana"}},
      {request("opener.openUrl", R"(,"url":"mailto:ana@example.org")"),
       "olvane://app",
       true,
       "",
       {"open mailto:ana@example.org"}},
      {request("process.relaunch"), "olvane://app", true, "", {"relaunch"}},
  });
}

// The exact texts also show which check speaks. Another window's label is refused as not allowed,
// although the fake would also deny that such a window exists, so the grant is consulted before
// the window. A missing or numeric key counts as a wrong key, but a missing op makes the whole
// request invalid even with the right key, as there is no operation to name.
TEST(Bridge, RefusalsNameTheOperationAndChangeNothing) {
  // The alert(1) case uses the raw string delimiter js because its text holds a closing
  // parenthesis followed by a quote, which would end a plain raw string early.
  expectCases({
      // Another origin, whatever it knows.
      {request("window.close", R"(,"label":"main")"),
       "https://evil.example",
       false,
       "window.close not allowed from https://evil.example",
       {}},
      {request("window.close", R"(,"label":"main")"),
       "",
       false,
       "window.close not allowed from ",
       {}},
      // A frame without the key.
      {request("window.minimize", R"(,"label":"main")", "HelloWorldHelloWorlx"),
       "olvane://app",
       false,
       "window.minimize not allowed: wrong invoke key",
       {}},
      {R"({"op":"process.relaunch"})",
       "olvane://app",
       false,
       "process.relaunch not allowed: wrong invoke key",
       {}},
      {R"({"op":"process.relaunch","key":42})",
       "olvane://app",
       false,
       "process.relaunch not allowed: wrong invoke key",
       {}},
      // Off the grant.
      {request("process.exit"), "olvane://app", false, "process.exit not allowed", {}},
      {request("window.setAlwaysOnTop", R"(,"label":"main")"),
       "olvane://app",
       false,
       "window.setAlwaysOnTop not allowed",
       {}},
      // Another window.
      {request("window.close", R"(,"label":"settings")"),
       "olvane://app",
       false,
       "window.close not allowed on window settings",
       {}},
      {request("window.close"), "olvane://app", false, "window.close needs a window label", {}},
      // Outside the address scope: the exact text the page expects.
      {request("opener.openUrl", R"(,"url":"file:///home/ana/.bashrc")"),
       "olvane://app",
       false,
       "Not allowed to open url file:///home/ana/.bashrc",
       {}},
      {request("opener.openUrl", R"js(,"url":"javascript:alert(1)")js"),
       "olvane://app",
       false,
       "Not allowed to open url javascript:alert(1)",
       {}},
      {request("opener.openUrl"), "olvane://app", false, "opener.openUrl needs an address", {}},
      // Granted, but this host has no updater.
      {request("updater.check"), "olvane://app", false, "updater.check not available", {}},
      // Not a request at all.
      {"", "olvane://app", false, "invalid bridge request", {}},
      {"[1,2]", "olvane://app", false, "invalid bridge request", {}},
      {R"({"key":"HelloWorldHelloWorld"})", "olvane://app", false, "invalid bridge request", {}},
      {"{\"op\":\"window.close\",", "olvane://app", false, "invalid bridge request", {}},
  });
}

// The requests are raw strings, so an escaped line feed stays two characters until the JSON is
// parsed, while the expected texts are ordinary literals holding the real character. The last
// expected text needs an explicit length because its NUL would otherwise end it: 24 characters of
// message, 23 of address and the NUL make 48.
TEST(Bridge, AddressesWithSpacesOrControlCharactersAreOutsideTheScope) {
  expectCases({
      {request("opener.openUrl", R"(,"url":"https://olvane.example/a b")"),
       "olvane://app",
       false,
       "Not allowed to open url https://olvane.example/a b",
       {}},
      {request("opener.openUrl", R"(,"url":"https://olvane.example/\n--new-window")"),
       "olvane://app",
       false,
       "Not allowed to open url https://olvane.example/\n--new-window",
       {}},
      {request("opener.openUrl", R"(,"url":"https://olvane.example/\u0000")"),
       "olvane://app",
       false,
       std::string("Not allowed to open url https://olvane.example/\0", 48),
       {}},
  });
}

TEST(Bridge, ARefusalRepeatsOnlyABoundedPartOfTheRequest) {
  // Far above the 300 bytes allowed for an answer, so a message that copied its input whole could
  // not pass.
  const std::string huge(5'000'000, 'a');
  std::string accented;
  // Together 300 bytes. The nine bytes before them in the address put each character at an odd
  // offset, so keeping an even number of bytes within that run would split one.
  for (int i = 0; i < 150; ++i) accented += "\u00e9";  // two bytes each
  // Only the two ends are compared, which leaves the exact length of the kept part to the bridge.
  struct Case {
    std::string message;
    std::string start;  // what the refusal begins with
    std::string end;    // and ends with
  };
  // The cut falls in the repeated part, not in the finished message: a huge operation name is
  // still followed by its reason. With a wrong key, an ungranted name is reported as a wrong key,
  // so the key is checked before the grant.
  const Case cases[] = {
      {request("opener.openUrl", R"(,"url":"file:///)" + huge + "\""),
       "Not allowed to open url file:///aaa", "aaa…"},
      {request("opener.openUrl", R"(,"url":"https://)" + huge + " x\""),
       "Not allowed to open url https://aaa", "aaa…"},
      {request(huge), "aaa", "aaa… not allowed"},
      {request(huge, "", "HelloWorldHelloWorlx"), "aaa", "aaa… not allowed: wrong invoke key"},
      {request("window.close", R"(,"label":")" + huge + "\""),
       "window.close not allowed on window aaa", "aaa…"},
      // Cut between characters, never inside one.
      {request("opener.openUrl", R"(,"url":"file:///x)" + accented + "\""),
       "Not allowed to open url file:///xé", "é…"},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    BridgeHost host{gameGrant(), kKey, fake, fake};
    const std::string error = refusalOf(dispatch(host, c.message, kOrigin));
    // Counts bytes, not characters, and includes the ellipsis, which takes three bytes in UTF-8.
    EXPECT_LE(error.size(), 300u) << error.substr(0, 80);
    EXPECT_TRUE(error.starts_with(c.start)) << error.substr(0, 80);
    EXPECT_TRUE(error.ends_with(c.end)) << error.substr(error.size() - 40);
    EXPECT_EQ(fake.calls, std::vector<std::string>{});
  }

  // From another origin, the page's address is cut as well.
  FakeHost fake;
  BridgeHost host{gameGrant(), kKey, fake, fake};
  const std::string foreign = refusalOf(dispatch(
      host, request("window.close", R"(,"label":"main")"), "https://" + huge + "/index.html"));
  EXPECT_LE(foreign.size(), 300u);
  EXPECT_TRUE(foreign.starts_with("window.close not allowed from https://aaa"));

  // A handler's failure text that repeats a long address in scope.
  fake.openFailure = "cannot open " + huge;
  // This address is in scope, so the text comes from the handler rather than from a refusal, and
  // it is bounded all the same.
  const std::string failed = refusalOf(
      dispatch(host, request("opener.openUrl", R"(,"url":"https://olvane.example/)" + huge + "\""),
               kOrigin));
  EXPECT_LE(failed.size(), 300u);
  EXPECT_TRUE(failed.starts_with("cannot open aaa"));
}

TEST(Bridge, AClosedWindowOrAFailingHandlerRejects) {
  FakeHost fake;
  BridgeHost host{gameGrant(), kKey, fake, fake};
  // Set after the host was built: the host works on this same fake, so the next request finds the
  // window gone. Key, origin and label are all right, hence "failed" and not "not allowed".
  fake.windowAlive = false;
  std::optional<Answer> gone =
      dispatch(host, request("window.minimize", R"(,"label":"main")"), kOrigin);
  ASSERT_TRUE(gone.has_value());
  EXPECT_FALSE(gone->ok());
  EXPECT_EQ(gone->error(), "window.minimize failed: window main no longer exists");

  fake.openFailure = "No application is registered as handling this file";
  std::optional<Answer> failed =
      dispatch(host, request("opener.openUrl", R"(,"url":"tel:+33")"), kOrigin);
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(failed->ok());
  EXPECT_EQ(failed->error(), "No application is registered as handling this file");
  // The single entry shows that the minimize above never reached the window, while the failed
  // opening did reach the desktop.
  EXPECT_EQ(fake.calls, std::vector<std::string>{"open tel:+33"});
}

// Records what the bridge asked of the updater and keeps each reply for later.
struct FakeUpdates : Updates {
  std::vector<std::string> calls;
  // The request stays open until its reply is called, so keeping replies here lets a test choose
  // the moment.
  std::vector<Reply> replies;

  void check(Reply reply) override {
    calls.push_back("check");
    replies.push_back(std::move(reply));
  }
  void downloadAndInstall(int handle, Reply reply) override {
    // The handle arrives as an int, so the entry shows the number parsed from the request's text.
    calls.push_back("downloadAndInstall " + std::to_string(handle));
    replies.push_back(std::move(reply));
  }
  void nextEvents(int job, Reply reply) override {
    calls.push_back("nextEvents " + std::to_string(job));
    replies.push_back(std::move(reply));
  }
};

TEST(Bridge, TheUpdaterAnswersLaterThroughTheReply) {
  struct Case {
    std::string message;
    std::string origin;
    std::vector<std::string> calls;  // none: refused at once with `error`
    std::string error;
  };
  // Handles and jobs travel as decimal strings. "3" and "12" pass; the bare number 3, "3x", "0"
  // and "-1" are refused, and so is "99999999999", which exceeds 2147483647, the largest 32-bit
  // int.
  const Case cases[] = {
      {request("updater.check"), "olvane://app", {"check"}, ""},
      {request("updater.downloadAndInstall", R"(,"rid":"3")"),
       "olvane://app",
       {"downloadAndInstall 3"},
       ""},
      {request("updater.events", R"(,"job":"12")"), "olvane://app", {"nextEvents 12"}, ""},
      // The page names a release by the handle the check gave, never by an address.
      {request("updater.downloadAndInstall", R"(,"url":"https://evil.example/p.zip")"),
       "olvane://app",
       {},
       "updater.downloadAndInstall needs an update handle"},
      {request("updater.downloadAndInstall", R"(,"rid":3)"),
       "olvane://app",
       {},
       "updater.downloadAndInstall needs an update handle"},
      {request("updater.downloadAndInstall", R"(,"rid":"3x")"),
       "olvane://app",
       {},
       "updater.downloadAndInstall needs an update handle"},
      {request("updater.downloadAndInstall", R"(,"rid":"0")"),
       "olvane://app",
       {},
       "updater.downloadAndInstall needs an update handle"},
      {request("updater.downloadAndInstall", R"(,"rid":"99999999999")"),
       "olvane://app",
       {},
       "updater.downloadAndInstall needs an update handle"},
      {request("updater.events", R"(,"job":"-1")"),
       "olvane://app",
       {},
       "updater.events needs a job"},
      // The same refusals as every operation.
      {request("updater.check", "", "HelloWorldHelloWorlx"),
       "olvane://app",
       {},
       "updater.check not allowed: wrong invoke key"},
      {request("updater.check"),
       "https://evil.example",
       {},
       "updater.check not allowed from https://evil.example"},
      {request("updater.install"), "olvane://app", {}, "updater.install not allowed"},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    FakeUpdates updates;
    BridgeHost host{gameGrant(), kKey, fake, fake, &updates};
    std::vector<Answer> replied;
    // Late answers are collected apart from the one dispatch returns, so the test can tell which
    // way an answer came.
    std::optional<Answer> answer =
        dispatch(host, c.message, c.origin, [&](const Answer& later) { replied.push_back(later); });
    EXPECT_EQ(updates.calls, c.calls) << c.message;
    if (c.calls.empty()) {
      // ASSERT leaves the test when there is no answer, because the next line dereferences it.
      ASSERT_TRUE(answer.has_value()) << c.message;
      EXPECT_FALSE(answer->ok()) << c.message;
      EXPECT_EQ(refusalOf(answer), c.error) << c.message;
      // A refused request left no reply in the fake, so the steps below would have nothing to
      // call.
      continue;
    }
    // No answer yet: the operation has started and the page's promise waits.
    EXPECT_FALSE(answer.has_value()) << c.message;
    // What the updater replies later reaches the page's promise.
    updates.replies.at(0)(resolved({{"rid", 1}}));
    ASSERT_EQ(replied.size(), 1u) << c.message;
    EXPECT_EQ(replied[0].value(), (nlohmann::json{{"rid", 1}}));
  }
}

}  // namespace
}  // namespace olvane::host

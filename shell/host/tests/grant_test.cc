/*
 * Checks the rules that limit the page: which addresses it may open outside, which operations it
 * is granted and which addresses its frames may load. The open scope compares letter for letter,
 * whereas the frame check ignores case in the private origin, so the two tables treat upper-case
 * input differently.
 */
#include "shell/host/core/grant.h"

#include <gtest/gtest.h>

#include "shell/host/core/scope.h"

namespace olvane::host {
namespace {

TEST(OpenScope, OnlyWebMailAndPhoneAddressesLeaveTheGame) {
  struct Case {
    std::string_view address;
    bool allowed;
  };
  // The start of the address and each character in it count, not whether it is well formed: an
  // http address with no host passes. Letters beyond ASCII pass too, but Unicode spaces and
  // malformed UTF-8 do not. The NUL case gives its length, 18 characters up to the slash and 3
  // after it, because a plain literal would stop at the NUL and hide it.
  const Case cases[] = {
      {"https://olvane.example/profil/ana", true},
      {"http://olvane.example/", true},
      {"http://", true},
      {"mailto:ana@example.org", true},
      {"tel:+33123456789", true},
      // White space, control characters and broken UTF-8 anywhere in it.
      {"https://x.example/a b", false},
      {"https://x.example/a\nb", false},
      {"https://x.example/\r", false},
      {"https://x.example/a\tb", false},
      {"https://x.example/\x7f", false},
      {"https://x.example/a\u0085b", false},  // next line
      {"https://x.example/a\u00a0b", false},  // no-break space
      {"https://x.example/a\u2003b", false},  // em space
      {"https://x.example/a\u2028b", false},  // line separator
      {"https://x.example/\ufeff", false},
      {"https://x.example/\xff", false},
      {"https://x.example/\xc3", false},
      {"https://x.example/\xc1\x81", false},          // an overlong "A"
      {"https://x.example/\xed\xa0\x80", false},      // a surrogate
      {"https://x.example/\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {std::string_view("https://x.example/a\0b", 21), false},
      {"https://x.example/caf\u00e9?q=%20", true},  // letters beyond ASCII are fine
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"olvane://app/index.html", false},
      {"ftp://example.org/", false},
      {"http:/example.org", false},
      {" https://example.org", false},
      {"xhttps://example.org", false},
      {"HTTPS://example.org", false},  // patterns match letter for letter
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addressInScope(c.address), c.allowed) << c.address;
  }
}

TEST(OpenScope, WildcardsMatchTheWholeText) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // A star takes any run of characters, even an empty one, and the rest must match to the end of
  // the text. For a*ab against aaab, an empty star fails at the third letter, so the matcher has
  // to try again with the star taking one a.
  const Case cases[] = {
      {"*", "", true},        {"a*c", "abc", true},     {"a*c", "ac", true},
      {"a*c", "abcd", false}, {"a*c", "ab", false},     {"a**b", "ab", true},
      {"a*ab", "aaab", true}, {"a*b*c", "axbyc", true}, {"a*b*c", "axbyd", false},
      {"abc", "abc", true},   {"abc", "ab", false},     {"", "", true},
      {"", "a", false},       {"tel:*", "tel:", true},  {"tel:*", "te", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesWildcard(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
  }
}

TEST(Grant, ListsThePageOperationsAndNeverAPlainExit) {
  const Grant& grant = gameGrant();
  EXPECT_EQ(grant.windowLabel, "main");
  EXPECT_EQ(grant.origin, "olvane://app");
  for (const char* op :
       {"window.minimize", "window.toggleMaximize", "window.close", "opener.openUrl",
        "process.relaunch", "updater.check", "updater.downloadAndInstall", "updater.events"}) {
    EXPECT_TRUE(grantAllows(grant, op)) << op;
  }
  // The empty name and the one with a trailing space show that names are compared whole, without
  // trimming.
  for (const char* op :
       {"process.exit", "window.setAlwaysOnTop", "webview.openDevtools", "", "window.minimize "}) {
    EXPECT_FALSE(grantAllows(grant, op)) << op;
  }
}

TEST(Grant, FramesOnlyLoadThePrivateOrigin) {
  struct Case {
    const char* address;
    bool allowed;
  };
  // After the origin may come the end, a slash or a question mark, so a longer host that merely
  // begins with the same letters is refused. The blob address contains the origin but does not
  // start with it. The about pages are matched whole, so a fragment is enough to refuse one.
  const Case cases[] = {
      {"olvane://app/index.html", true},
      {"olvane://app/index.html#test", true},
      {"olvane://app", true},
      {"olvane://app?x", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"olvane://app.evil/index.html", false},
      {"olvane://application/", false},
      {"https://olvane.example/", false},
      {"data:text/html,<script>1</script>", false},
      {"file:///etc/passwd", false},
      {"blob:olvane://app/1234", false},
      {"about:blank#x", false},
      {"OLVANE://APP/index.html", true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(navigationAllowed(c.address), c.allowed) << c.address;
}

}  // namespace
}  // namespace olvane::host

// Percent-decoding, UTF-8 repair and the reduction of a request to a path.
#include <gtest/gtest.h>

#include <string>

#include "shell/serving/request_path.h"
#include "shell/serving/utf8.h"

namespace olvane::serving {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(PercentDecoding, DecodesOnlyTwoHexDigits) {
  const TextCase cases[] = {
      {"LISEZM%4FI.txt", "LISEZMOI.txt"},
      {"%c3%A9t%C3%a9", "été"},
      {"a%20b", "a b"},
      {"%00", std::string(1, '\0')},
      {"%", "%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%%41", "%A"},
      {"100%", "100%"},
      {"%252F", "%2F"},  // decoded once only
      {"+", "+"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(percentDecode(c.input), c.expected) << c.input;
}

TEST(Utf8Repair, ReplacesEachIllFormedPartOnce) {
  const TextCase cases[] = {
      {"", ""},
      {"Vidéo 🎬 ×", "Vidéo 🎬 ×"},
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xC3", "\uFFFD"},                      // cut at the end
      {"\xC3(", "\uFFFD("},                    // continuation missing
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong "/"
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},  // overlong three-byte form
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF0\x9F\x8E", "\uFFFD"},              // four-byte form cut short: one part
      {"\xF0\x9F\x8E!", "\uFFFD!"},
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xF5\x80", "\uFFFD\uFFFD"},
      {"\x80\x80", "\uFFFD\uFFFD"},
      {"abcdefgh\xFFijklmnop", "abcdefgh\uFFFDijklmnop"},  // past the ASCII fast path
      {"\xEF\xBF\xBD", "\uFFFD"},
  };
  for (const TextCase& c : cases) {
    std::string text = c.input;
    repairUtf8(text);
    EXPECT_EQ(text, c.expected) << "input of " << c.input.size() << " bytes";
  }
}

TEST(Utf8Repair, MeasuresTheValidPrefix) {
  EXPECT_EQ(validUtf8Prefix("0123456789abcdef"), 16u);
  EXPECT_EQ(validUtf8Prefix("0123456789é\xFF"), 12u);
  EXPECT_EQ(validUtf8Prefix("01234567\xC3"), 8u);
}

TEST(RequestPath, ReducesARequestToTheNameLookedUp) {
  const TextCase cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"?x#y", "index.html"},
      {"olvane://app", "index.html"},
      {"olvane://app/", "index.html"},
      {"olvane://app?x", "index.html"},
      {"/index.html?x", "index.html"},
      {"/fonds/", "fonds"},
      {"/fonds//", "fonds/"},  // one "/" only
      {"//", ""},              // not empty until its leading "/" goes
      {"fonds/3.mp4", "fonds/3.mp4"},
      {"/fonds/LISEZM%4FI.txt", "fonds/LISEZMOI.txt"},
      {"/a%3Fb?c", "a?b"},  // an encoded "?" is part of the name
      {"/a%23b#c", "a#b"},
      {"/%2F", ""},  // decoded "/" is dropped as the trailing one
      {"/%E9t%E9", "\uFFFDt\uFFFD"},
      {"olvane://app/fonds/LISEZMOI.txt", "fonds/LISEZMOI.txt"},
      {"olvane://application/x", "olvane://application/x"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(requestPath(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace olvane::serving

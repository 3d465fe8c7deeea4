// Percent-decoding and UTF-8, as the program's request paths and the site's
// addresses and forms read them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/percent_decode.h"
#include "common/utf8.h"

namespace olvane {
namespace {

// The refused cases cover a "%" at the end, with one digit, with a wrong character in either
// place, and before another "%": "%%41" fails at its first "%" although a valid escape follows.
TEST(PercentDecoding, DecodesTwoHexDigitsAndRefusesAnyOtherPercent) {
  struct Case {
    std::string text;
    bool plusIsSpace;
    // nullopt stands for a failure, whatever its text; the wording is checked in the next test.
    std::optional<std::string> decoded;
  };
  const Case cases[] = {
      {"LISEZM%4FI.txt", false, "LISEZMOI.txt"},
      {"%c3%A9t%C3%a9", false, "été"},
      {"Zo%C3%A9%20la%20reine", false, "Zoé la reine"},
      {"%00", false, std::string(1, '\0')},
      {"%252F", false, "%2F"},  // decoded once only
      {"", false, ""},
      {"%", false, std::nullopt},
      {"100%", false, std::nullopt},
      {"%4", false, std::nullopt},
      {"%zz", false, std::nullopt},
      {"%4g", false, std::nullopt},
      {"abc%g1", false, std::nullopt},
      {"%%41", false, std::nullopt},
      {"%41%", false, std::nullopt},
      {"a+b", false, "a+b"},
      {"a+b", true, "a b"},
      {"a%2Bb+c", true, "a+b c"},  // an encoded "+" stays a "+"
      {"+%zz", true, std::nullopt},
  };
  for (const Case& c : cases) {
    Result<std::string> decoded = percentDecode(c.text, c.plusIsSpace);
    // Folding the result into an optional lets one comparison cover both outcomes.
    EXPECT_EQ(decoded ? std::optional(*decoded) : std::nullopt, c.decoded)
        << c.text << " " << c.plusIsSpace;
  }
}

TEST(PercentDecoding, SaysWhereTheStrayPercentIs) {
  // The position counts from 0 in the encoded text, not in the output: "%41%" reports byte 3
  // although only "A" was decoded before it.
  EXPECT_EQ(percentDecode("abc%g1").error(),
            "the \"%\" at byte 3 is not followed by two hex digits");
  EXPECT_EQ(percentDecode("%41%").error(), "the \"%\" at byte 3 is not followed by two hex digits");
}

TEST(PercentDecoding, ReadsHexDigitsOfEitherCase) {
  const std::string digits = "0123456789abcdefABCDEF";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The capitals start at index 16, so 'A' gives 16 - 6 = 10 and 'F', at 21, gives 15.
    EXPECT_EQ(hexDigitValue(digits[i]), i < 16 ? int(i) : int(i) - 6) << digits[i];
  }
  // Most of these sit just outside an accepted range: '/' and ':' around the digits, '@' and 'G'
  // around the capitals, '`' and 'g' around the small letters.
  for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'}) EXPECT_EQ(hexDigitValue(c), -1) << c;
}

struct TextCase {
  std::string input;
  std::string expected;
};

// The number of U+FFFD follows how far sequenceAt could accept the bytes. F0 9F 8E could still
// begin a character and gives one; E0 80 AF fails at its second byte, so E0 is replaced alone,
// then 80 and AF as stray continuation bytes, three in all.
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
    // The repair works in place, so it gets a copy and the case stays as written.
    std::string text = c.input;
    repairUtf8(text);
    EXPECT_EQ(text, c.expected) << "input of " << c.input.size() << " bytes";
  }
}

TEST(Utf8Repair, MeasuresTheValidPrefix) {
  // Two steps of eight ASCII bytes reach the end without reading single characters.
  EXPECT_EQ(validUtf8Prefix("0123456789abcdef"), 16u);
  // Ten digits and the two bytes of "é" make 12. After the first eight bytes only five remain, so
  // the rest is read character by character.
  EXPECT_EQ(validUtf8Prefix("0123456789é\xFF"), 12u);
  EXPECT_EQ(validUtf8Prefix("01234567\xC3"), 8u);
}

TEST(Utf8Characters, ReadsOneWellFormedCharacterAtATime) {
  struct Case {
    std::string text;
    std::optional<char32_t> codePoint;
    std::size_t length;
  };
  // The code point is put together from payload bits: "é" is C3 A9, so C3 & 0x1F = 3, and (3 << 6)
  // | 0x29 = 0xE9.
  const Case cases[] = {
      {"a", U'a', 1},
      {std::string(1, '\0'), U'\0', 1},
      {"é!", U'é', 2},
      {"\xC2\x85", 0x85, 2},  // a C1 control is well-formed
      {"\u202f", 0x202F, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"🎬", 0x1F3AC, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"", std::nullopt, 0},
      {"\x80", std::nullopt, 0},
      {"\xC3", std::nullopt, 0},
      {"\xC3(", std::nullopt, 0},
      {"\xC0\xA0", std::nullopt, 0},      // overlong space
      {"\xE0\x80\xA0", std::nullopt, 0},  // overlong space
      {"\xED\xA0\x80", std::nullopt, 0},  // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt, 0},
      {"\xF8\x88\x80\x80\x80", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Utf8Character> character = firstUtf8Character(c.text);
    // ASSERT leaves the test on a mismatch, so the optional read below always holds a value. The
    // length of a refused case is not compared.
    ASSERT_EQ(character.has_value(), c.codePoint.has_value()) << "input of " << c.text.size();
    if (!character) continue;
    EXPECT_EQ(character->codePoint, *c.codePoint);
    EXPECT_EQ(character->length, c.length);
  }
}

}  // namespace
}  // namespace olvane

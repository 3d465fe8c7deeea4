/*
 * Checks the site's text helpers against fixed expected strings: HTML escaping, percent coding,
 * form fields and displayed amounts.
 */
#include "site/src/text.h"

#include <gtest/gtest.h>

#include "common/percent_decode.h"

namespace olvane::site {
namespace {

TEST(Escaping, MarkupInAnyValueShowsAsCharacters) {
  EXPECT_EQ(escapeHtml("<img src=x onerror=alert(1)>"), "&lt;img src=x onerror=alert(1)&gt;");
  EXPECT_EQ(escapeHtml("\"'&"), "&quot;&#39;&amp;");
  EXPECT_EQ(escapeHtml("Zoé l’olvane"), "Zoé l’olvane");
}

TEST(PercentCoding, NamesBecomeOnePathSegmentLikeTheGameEncodesThem) {
  struct Case {
    std::string name, encoded;
  };
  const Case cases[] = {
      {"alice", "alice"},         {"Zoé la reine", "Zo%C3%A9%20la%20reine"},
      {"a/b", "a%2Fb"},           {"x?y#z%", "x%3Fy%23z%25"},
      {"-_.!~*'()", "-_.!~*'()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentEncode(c.name), c.encoded);
    // Decoding must give the name back; a refused decode becomes a text that no case expects.
    EXPECT_EQ(percentDecode(c.encoded).valueOr("(refused)"), c.name);
  }
}

TEST(FormFields, FieldsAreFoundAndDecoded) {
  // Fields are split before decoding: otherwise the %26 in mdp would become a separator and cut
  // its value to "a".
  std::string body = "pseudo=Zo%C3%A9+B&mdp=a%26b%3Dc&vide=";
  EXPECT_EQ(formField(body, "pseudo"), "Zoé B");
  EXPECT_EQ(formField(body, "mdp"), "a&b=c");
  EXPECT_EQ(formField(body, "vide"), "");
  // An absent field reads the same as an empty one.
  EXPECT_EQ(formField(body, "absent"), "");
}

TEST(Amounts, WholeOlvaneWithThinSpacesAndLargeOnesInShort) {
  struct Case {
    double amount;
    std::string text;
  };
  // Fractions are cut, not rounded: 999.9 shows as 999.
  const Case cases[] = {
      {0, "0"},
      {999.9, "999"},
      {1234, "1\u202f234"},
      {1234567, "1\u202f234\u202f567"},
      {100000, "100\u202f000"},
      {1.5e20, "1,50e20"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatOlvane(c.amount), c.text) << c.amount;
}

}  // namespace
}  // namespace olvane::site

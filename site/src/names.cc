/*
 * Each check returns at its first broken rule, so the order of the tests decides which message a
 * person sees. Names get the strictest treatment, because they also serve as path segments and
 * must be told apart by eye; display names only have to be plain text of bounded length. Lengths
 * are counted in code points where a person sees the limit, and in bytes for e-mail addresses and
 * the password's upper bound.
 */
#include "site/src/names.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "common/utf8.h"

namespace olvane::site {

namespace {

// First path segments the site uses itself: nobody may be named after them.
constexpr std::array<std::string_view, 7> kReserved = {
    "api", "inscription", "telechargements", "jouer", "site.css", "favicon.ico", "robots.txt"};

bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for a negative char, which bytes above 0x7F
           // are where char is signed.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Characters a reader does not see, or that reorder or reshape what comes next:
// two names apart only by them would look the same.
bool hidesOrReshapes(char32_t point) {
  auto c = static_cast<UChar32>(point);
  int8_t type = u_charType(c);
  // The general category catches characters such as the zero-width joiner, and the two properties
  // add ignorable ones filed under other categories, such as variation selectors.
  return type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
         u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL);
}

bool hasHiddenCharacters(std::string_view text) {
  while (!text.empty()) {
    const std::optional<Utf8Character> character = firstUtf8Character(text);
    // Undecodable bytes count as hidden, which also ends the loop where there is no length to
    // advance by.
    if (!character || hidesOrReshapes(character->codePoint)) return true;
    text.remove_prefix(character->length);
  }
  return false;
}

}  // namespace

bool isPlainText(std::string_view text) {
  while (!text.empty()) {
    const std::optional<Utf8Character> character = firstUtf8Character(text);
    if (!character) return false;
    const char32_t point = character->codePoint;
    // Refuses the C0 controls (tab and line feed included), DELETE and the C1 controls.
    if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return false;
    text.remove_prefix(character->length);
  }
  return true;
}

size_t countChars(std::string_view utf8) {
  // Counts the bytes that do not continue a character: "é" is C3 A9, and only C3 counts. The
  // result is exact for valid UTF-8 only.
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string_view trimSpaces(std::string_view text) {
  // Only these four ASCII characters count; a no-break space stays.
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Result<Done> checkName(std::string_view name) {
  if (name.empty()) return Failure{"Le pseudo est vide."};
  // Comes before the other content tests, so that they work on valid UTF-8.
  if (!isPlainText(name)) return Failure{"Le pseudo contient des caractères invalides."};
  if (hasHiddenCharacters(name)) {
    return Failure{"Le pseudo ne peut pas contenir de caractère invisible ni de mise en forme."};
  }
  if (trimSpaces(name) != name)
    return Failure{"Le pseudo ne peut ni commencer ni finir par une espace."};
  if (countChars(name) > kMaxNameChars) return Failure{"Le pseudo dépasse 32 caractères."};
  // An @ would make the name look like an e-mail address at sign-in.
  if (name.find('@') != std::string_view::npos)
    return Failure{"Le pseudo ne peut pas contenir « @ »."};
  // URL resolution treats these two as steps in the path, so a profile under such a name could not
  // be reached.
  if (name == "." || name == "..") return Failure{"Ce pseudo n’est pas disponible."};
  for (auto word : kReserved) {
    if (sameLetters(name, word)) return Failure{"Ce pseudo n’est pas disponible."};
  }
  return Done{};
}

Result<Done> checkEmail(std::string_view email) {
  if (email.empty() || email.size() > kMaxEmailBytes || !isPlainText(email)) {
    return Failure{"L’adresse e-mail n’est pas valide."};
  }
  size_t at = email.find('@');
  bool shaped = at != std::string_view::npos && at > 0 && at + 1 < email.size() &&
                email.find('@', at + 1) == std::string_view::npos &&
                email.find(' ') == std::string_view::npos &&
                email.find('.', at) != std::string_view::npos;
  if (!shaped) return Failure{"L’adresse e-mail n’est pas valide."};
  return Done{};
}

Result<Done> checkDisplayName(std::string_view displayName) {
  // An empty display name passes, as accounts may have none.
  if (!isPlainText(displayName))
    return Failure{"Le nom affiché contient des caractères invalides."};
  if (countChars(displayName) > kMaxDisplayNameChars)
    return Failure{"Le nom affiché dépasse 40 caractères."};
  return Done{};
}

Result<Done> checkPassword(std::string_view password) {
  // 200 characters of at most 4 bytes each in UTF-8 make the 800 bytes allowed.
  if (password.size() > kMaxPasswordBytes) return Failure{"Le mot de passe est trop long."};
  // Counted in characters: "éééé" takes 8 bytes but is only 4 characters, and is refused.
  if (countChars(password) < kMinPasswordChars) {
    return Failure{"Le mot de passe doit compter au moins 8 caractères."};
  }
  return Done{};
}

}  // namespace olvane::site

/*
 * Turns percent-encoded text into bytes in one left-to-right pass, where hexDigitValue's -1 marks
 * a malformed escape and ends the pass with a failure.
 */
#include "common/percent_decode.h"

namespace olvane {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Result<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // The length test comes first so that neither index passes the end: "100%" has 1 byte left
      // at i = 3 and fails there.
      const bool twoDigits = text.size() - i >= 3 && hexDigitValue(text[i + 1]) >= 0 &&
                             hexDigitValue(text[i + 2]) >= 0;
      if (!twoDigits)
        return Failure{"the \"%\" at byte " + std::to_string(i) +
                       " is not followed by two hex digits"};
      const int high = hexDigitValue(text[i + 1]);
      const int low = hexDigitValue(text[i + 2]);
      decoded.push_back(static_cast<char>(high * 16 + low));
      // With the loop's own ++i this passes all three bytes, so a decoded "%" is never read again.
      i += 2;
    } else if (plusIsSpace && text[i] == '+') {
      decoded.push_back(' ');
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

}  // namespace olvane

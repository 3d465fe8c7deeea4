// Percent-decoding, for request paths, address segments and form bodies alike.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace olvane {

// The value of one hex digit, either case; -1 for any other character.
int hexDigitValue(char c);

// Decodes every "%" followed by two hex digits into that byte ("%00" too: whoever
// makes a file name or a C string of the result refuses the NUL), and "+" into a
// space when `plusIsSpace` (form bodies). A failure when a "%" is not followed by
// two hex digits: such text was not encoded by a browser or by the game, so it
// names nothing.
Result<std::string> percentDecode(std::string_view text, bool plusIsSpace = false);

}  // namespace olvane

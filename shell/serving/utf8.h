// UTF-8 repair: request paths and pages are served as text, so bytes that are not
// well-formed UTF-8 become U+FFFD, one per maximal ill-formed subpart (the way
// browsers decode), never dropped and never passed through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace olvane::serving {

// Length of the longest prefix of `text` that is well-formed UTF-8.
std::size_t validUtf8Prefix(std::string_view text);

// Replaces every ill-formed sequence of `text` with U+FFFD, in place. Leaves valid
// text untouched without copying it.
void repairUtf8(std::string& text);

}  // namespace olvane::serving

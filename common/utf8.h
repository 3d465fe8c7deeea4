// Well-formed UTF-8, by the table of the Unicode standard: checking it, reading it
// one character at a time, and repairing it. Request paths and pages are served as
// text, so bytes that are not well-formed UTF-8 become U+FFFD, one per maximal
// ill-formed subpart (the way browsers decode), never dropped and never passed
// through.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace olvane {

// Length of the longest prefix of `text` that is well-formed UTF-8.
std::size_t validUtf8Prefix(std::string_view text);

struct Utf8Character {
  char32_t codePoint;
  std::size_t length;  // in bytes
};

// The character `text` starts with; nothing when `text` is empty or does not start
// with a well-formed sequence (overlong forms, surrogates and code points beyond
// U+10FFFF are ill-formed).
std::optional<Utf8Character> firstUtf8Character(std::string_view text);

// Replaces every ill-formed sequence of `text` with U+FFFD, in place. Leaves valid
// text untouched without copying it.
void repairUtf8(std::string& text);

}  // namespace olvane

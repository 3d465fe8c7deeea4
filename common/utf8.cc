#include "common/utf8.h"

#include <cstdint>
#include <cstring>

namespace olvane {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Sequence {
  std::size_t length;  // bytes consumed: the whole character, or the ill-formed subpart
  bool valid;
};

// Reads one character at `p` (with `left` >= 1 bytes available) by the table of
// well-formed byte sequences of the Unicode standard. An ill-formed sequence covers
// its lead byte and the continuation bytes that were still acceptable.
Sequence sequenceAt(const unsigned char* p, std::size_t left) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return {1, true};
  std::size_t continuations;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead == 0xE0) {
    continuations = 2;
    low = 0xA0;  // overlong forms below U+0800
  } else if (lead == 0xED) {
    continuations = 2;
    high = 0x9F;  // surrogates
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    continuations = 2;
  } else if (lead == 0xF0) {
    continuations = 3;
    low = 0x90;  // overlong forms below U+10000
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    continuations = 3;
  } else if (lead == 0xF4) {
    continuations = 3;
    high = 0x8F;  // beyond U+10FFFF
  } else {
    return {1, false};  // a stray continuation byte, C0, C1 or F5 to FF
  }
  std::size_t length = 1;
  while (length <= continuations) {
    if (length == left || p[length] < low || p[length] > high) return {length, false};
    low = 0x80;
    high = 0xBF;
    ++length;
  }
  return {length, true};
}

}  // namespace

std::size_t validUtf8Prefix(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    // Pages are mostly ASCII: skip eight such bytes at a time.
    if (size - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const Sequence sequence = sequenceAt(bytes + i, size - i);
    if (!sequence.valid) return i;
    i += sequence.length;
  }
  return size;
}

std::optional<Utf8Character> firstUtf8Character(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const Sequence sequence = sequenceAt(bytes, text.size());
  if (!sequence.valid) return std::nullopt;
  // The lead byte's payload bits, then six bits from each continuation byte.
  char32_t codePoint = sequence.length == 1 ? bytes[0] : bytes[0] & (0x7F >> sequence.length);
  for (std::size_t i = 1; i < sequence.length; ++i)
    codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
  return Utf8Character{codePoint, sequence.length};
}

void repairUtf8(std::string& text) {
  std::size_t valid = validUtf8Prefix(text);
  if (valid == text.size()) return;
  std::string repaired;
  repaired.reserve(text.size() + 16);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    repaired.append(text, i, valid - i);
    i = valid;
    if (i == text.size()) break;
    i += sequenceAt(bytes + i, text.size() - i).length;
    repaired.append(kReplacement);
    valid = i + validUtf8Prefix(std::string_view(text).substr(i));
  }
  text = std::move(repaired);
}

}  // namespace olvane

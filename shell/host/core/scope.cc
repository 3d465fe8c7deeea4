#include "scope.h"

#include <array>
#include <optional>

namespace olvane::host {

namespace {
constexpr std::array<std::string_view, 4> kOpenScope = {"http://*", "https://*", "mailto:*",
                                                        "tel:*"};

// Reads one UTF-8 character at `at` and moves past it; nothing when the bytes
// are not UTF-8.
std::optional<char32_t> nextCharacter(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return c;
}

// Control characters and every kind of space: an address that holds one could
// be read as two by the handler, or hide what it opens.
bool isSpaceOrControl(char32_t c) {
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool hasSpaceOrControl(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const std::optional<char32_t> c = nextCharacter(text, at);
    if (!c || isSpaceOrControl(*c)) return true;
  }
  return false;
}

}  // namespace

bool matchesWildcard(std::string_view pattern, std::string_view text) {
  // Greedy match with one backtrack point: linear, no recursion on long input.
  size_t p = 0, t = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool addressInScope(std::string_view address) {
  if (hasSpaceOrControl(address)) return false;
  for (std::string_view pattern : kOpenScope) {
    if (matchesWildcard(pattern, address)) return true;
  }
  return false;
}

}  // namespace olvane::host

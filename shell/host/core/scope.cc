#include "scope.h"

#include <array>
#include <optional>

#include "common/utf8.h"

namespace olvane::host {

namespace {
constexpr std::array<std::string_view, 4> kOpenScope = {"http://*", "https://*", "mailto:*",
                                                        "tel:*"};

// Control characters and every kind of space: an address that holds one could
// be read as two by the handler, or hide what it opens.
bool isSpaceOrControl(char32_t c) {
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool hasSpaceOrControl(std::string_view text) {
  while (!text.empty()) {
    const std::optional<Utf8Character> c = firstUtf8Character(text);
    if (!c || isSpaceOrControl(c->codePoint)) return true;
    text.remove_prefix(c->length);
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

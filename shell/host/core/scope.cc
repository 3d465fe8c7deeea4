#include "scope.h"

#include <array>

namespace olvane::host {

namespace {
constexpr std::array<std::string_view, 4> kOpenScope = {"http://*", "https://*", "mailto:*",
                                                        "tel:*"};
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
  for (std::string_view pattern : kOpenScope) {
    if (matchesWildcard(pattern, address)) return true;
  }
  return false;
}

}  // namespace olvane::host

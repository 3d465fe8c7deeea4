/*
 * Turns the value of a Range field into one stretch of a file, the whole file or a refusal.
 * chooseRange checks the unit, then walks the comma-separated list, reads each item's bounds with
 * number and collects the stretches that touch the file. What remains decides: none refuses, one
 * is served, several fall back to the whole file. A malformed item refuses the whole list at once.
 */
#include "site/src/byte_ranges.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace olvane::site {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool isBytes(std::string_view unit) {
  // The length test keeps the loop inside both texts. Setting bit 0x20 folds case: 'B' (0x42)
  // becomes 'b' (0x62).
  if (unit.size() != 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    if ((unit[i] | 0x20) != "bytes"[i]) return false;
  }
  return true;
}

// Decimal digits; a number past any file's size stays the largest there is.
std::optional<size_t> number(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  constexpr size_t kMax = std::numeric_limits<size_t>::max();
  size_t value = 0;
  for (char c : text) {
    auto digit = static_cast<size_t>(c - '0');
    // Tested before multiplying, so the product cannot wrap; once at kMax, further digits leave it
    // there.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

}  // namespace

ByteRange chooseRange(std::string_view range, size_t size) {
  using Kind = ByteRange::Kind;
  size_t equals = range.find('=');
  if (equals == std::string_view::npos || !isBytes(trimmed(range.substr(0, equals)))) return {};
  std::string_view set = range.substr(equals + 1);
  bool any = false;
  std::vector<ByteRange> parts;
  while (true) {
    size_t comma = set.find(',');
    std::string_view asked = trimmed(set.substr(0, comma));
    if (!asked.empty()) {
      any = true;
      size_t dash = asked.find('-');
      if (dash == std::string_view::npos) return {Kind::kUnsatisfiable};
      auto first = number(asked.substr(0, dash));
      auto last = number(asked.substr(dash + 1));
      if (dash == 0) {
        // The last bytes: "-500".
        if (!last) return {Kind::kUnsatisfiable};
        // Of 1000 bytes, "-500" gives first 500 and length 500, and "-5000" all 1000. "-0" adds no
        // part.
        size_t length = std::min(*last, size);
        if (length > 0) parts.push_back({Kind::kPart, size - length, length});
      } else {
        if (!first || (dash + 1 < asked.size() && !last) || (last && *last < *first)) {
          return {Kind::kUnsatisfiable};
        }
        // Both bounds are inclusive, so "0-499" gives length 500. For an empty file size - 1
        // wraps, but no first is below size then, and end goes unused.
        size_t end = last ? std::min(*last, size - 1) : size - 1;
        if (*first < size) parts.push_back({Kind::kPart, *first, end - *first + 1});
      }
    }
    if (comma == std::string_view::npos) break;
    set.remove_prefix(comma + 1);
  }
  if (!any || parts.empty()) return {Kind::kUnsatisfiable};
  return parts.size() == 1 ? parts.front() : ByteRange{};
}

}  // namespace olvane::site

// The first value of a header among an answer's (name, value) pairs, "" without one.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace olvane::site {

inline std::string headerOf(const std::vector<std::pair<std::string, std::string>>& headers,
                            std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return "";
}

}  // namespace olvane::site

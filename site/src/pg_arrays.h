// Array literals, each sent as one parameter, so that a batch of items costs one
// statement however many it holds: '{1,2.5,NULL}' or '{"a","b \"c\""}'.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::site {

// A number as the server reads it back exactly.
std::string pgNumber(double value);
template <std::integral T>
std::string pgNumber(T value) {
  return std::to_string(value);
}

// One element, quoted when it is text so that any text stays one element; an
// empty optional is NULL.
inline std::string pgArrayElement(double value) { return pgNumber(value); }
template <std::integral T>
std::string pgArrayElement(T value) {
  return pgNumber(value);
}
std::string pgArrayElement(std::string_view text);
template <typename T>
std::string pgArrayElement(const std::optional<T>& value) {
  return value ? pgArrayElement(*value) : "NULL";
}

template <typename T>
std::string pgArray(const std::vector<T>& values) {
  std::string out = "{";
  for (const T& value : values) {
    if (out.size() > 1) out += ',';
    out += pgArrayElement(value);
  }
  return out + "}";
}

}  // namespace olvane::site

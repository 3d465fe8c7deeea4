/*
 * Spells numbers and text so that PostgreSQL's array parser gets the same values back.
 */
#include "site/src/pg_arrays.h"

#include <charconv>

namespace olvane::site {

std::string pgNumber(double value) {
  char buffer[32];
  // Shortest round-trip form, at most 24 characters.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, end};
}

std::string pgArrayElement(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace olvane::site

// Text helpers for pages and addresses: HTML escaping, percent-encoding, form
// fields, and the French way of writing an amount of olvane. Percent-decoding is
// common/percent_decode.h.
#pragma once

#include <string>
#include <string_view>

namespace olvane::site {

// Escapes & < > " ' so any text can sit in element content or a quoted attribute.
std::string escapeHtml(std::string_view text);
// Encodes like the game's encodeURIComponent: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ).
std::string percentEncode(std::string_view text);
// One field of an application/x-www-form-urlencoded body; empty when absent or
// not percent-encoded.
std::string formField(std::string_view body, std::string_view name);
// Whole olvane with thin spaces between thousands ("1 234 567"); large amounts in
// scientific notation with a decimal comma ("1,23e45").
std::string formatOlvane(double amount);

}  // namespace olvane::site

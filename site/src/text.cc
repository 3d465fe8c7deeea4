/*
 * Turns text and amounts into forms fit for pages and addresses, and picks single fields out of
 * posted forms. The functions share no state. Escaping and encoding go byte by byte, so the bytes
 * of a non-ASCII UTF-8 character pass through escapeHtml unchanged and each become an escape in
 * percentEncode.
 */
#include "site/src/text.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "common/percent_decode.h"

namespace olvane::site {

namespace {

bool keptAsIs(unsigned char c) {
  return std::isalnum(c) != 0 ||
         std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // The range test comes first so that isalnum, which depends on the locale, sees ASCII only; é
    // (C3 A9) becomes %C3%A9.
    if (byte < 0x80 && keptAsIs(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string formField(std::string_view body, std::string_view name) {
  while (!body.empty()) {
    size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    size_t equals = pair.find('=');
    // Names are compared undecoded and the first match wins; a name without = is skipped, so a&a=1
    // gives 1 for a.
    if (pair.substr(0, equals) == name && equals != std::string_view::npos) {
      return percentDecode(pair.substr(equals + 1), true).valueOr("");
    }
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
  return {};
}

std::string formatOlvane(double amount) {
  if (!std::isfinite(amount)) return "∞";
  double whole = std::floor(amount);
  if (whole >= 1e15) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2e", whole);
    std::string text = buffer;
    for (char& c : text) {
      if (c == '.') c = ',';
    }
    // "1,23e+45" reads better as "1,23e45".
    if (auto plus = text.find("e+"); plus != std::string::npos) text.erase(plus + 1, 1);
    return text;
  }
  std::string digits = std::to_string(static_cast<long long>(whole));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes where a multiple of three digits remains: 1234567 splits at i = 1 and i = 4.
    // The sign test keeps -123 from getting one after its minus.
    if (i != 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') out += "\u202f";
    out += digits[i];
  }
  return out;
}

}  // namespace olvane::site

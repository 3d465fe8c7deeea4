#include "site/src/request_frame.h"

#include <limits>
#include <optional>

namespace olvane::site {

namespace {

bool sameName(std::string_view name, std::string_view lowerCase) {
  if (name.size() != lowerCase.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerCase[i]) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Decimal digits only.
std::optional<size_t> length(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  // Past 18 digits a length is above any limit; it must not wrap around to a small one.
  if (text.size() > 18) return std::numeric_limits<size_t>::max();
  size_t value = 0;
  for (char c : text) value = value * 10 + static_cast<size_t>(c - '0');
  return value;
}

RequestFrame refused(int status) {
  RequestFrame frame;
  frame.state = RequestFrame::State::kRefused;
  frame.status = status;
  return frame;
}

}  // namespace

RequestFrame frameRequest(std::string_view received, size_t maxHeadBytes, size_t maxBodyBytes) {
  // The head ends at its first empty line: a CRLF right after a line's end.
  size_t blank = received.find("\n\r\n");
  if (blank == std::string_view::npos) {
    return received.size() > maxHeadBytes ? refused(431) : RequestFrame{};
  }
  size_t headBytes = blank + 3;
  if (headBytes > maxHeadBytes) return refused(431);

  std::optional<size_t> announced;
  std::string_view head = received.substr(0, headBytes);
  // The request line, then one header a line.
  for (size_t start = head.find('\n') + 1; start < headBytes;) {
    size_t end = head.find('\n', start);
    std::string_view line = head.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    // A body whose end only its encoding tells is not taken: 411 asks for a length.
    if (sameName(name, "transfer-encoding")) return refused(411);
    if (sameName(name, "content-length")) {
      auto value = length(trimmed(line.substr(colon + 1)));
      if (!value || announced) return refused(400);
      announced = value;
    }
  }

  RequestFrame frame;
  frame.headBytes = headBytes;
  size_t body = announced.value_or(0);
  if (body > maxBodyBytes) {
    frame.bodyTooLarge = true;
    frame.state = RequestFrame::State::kWhole;
    return frame;
  }
  frame.bodyBytes = body;
  if (received.size() - headBytes >= body) frame.state = RequestFrame::State::kWhole;
  return frame;
}

}  // namespace olvane::site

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

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A method or a field name (RFC 9110 section 5.6.2).
bool isToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isAlpha(c) && !isDigit(c) &&
        std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// A request target: printable ASCII, no space; anything else a client percent-encodes.
bool isTarget(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c <= ' ' || c >= 0x7f) return false;
  }
  return true;
}

// Host: a name, an IPv4 address or a bracketed IPv6 one, then a port (RFC 3986); empty
// is allowed.
bool isHost(std::string_view host) {
  auto hostChar = [](char c) {
    return isAlpha(c) || isDigit(c) ||
           std::string_view("-._~!$&'()*+,;=%").find(c) != std::string_view::npos;
  };
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    size_t close = host.find(']');
    if (close == host.npos || close == 1) return false;
    for (char c : host.substr(1, close - 1)) {
      if (!hostChar(c) && c != ':') return false;
    }
    port = host.substr(close + 1);
  } else {
    size_t colon = host.find(':');
    for (char c : host.substr(0, colon)) {
      if (!hostChar(c)) return false;
    }
    if (colon != host.npos) port = host.substr(colon);
  }
  if (port.empty()) return true;
  if (port.front() != ':') return false;
  port.remove_prefix(1);
  return port.find_first_not_of("0123456789") == port.npos;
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

// Whether the head received so far holds a byte no head may: a control byte other than
// a tab, or a CR or LF that is not part of a CRLF. `whole`: nothing follows `head`.
bool hasStrayByte(std::string_view head, bool whole) {
  for (size_t i = 0; i < head.size(); ++i) {
    auto c = static_cast<unsigned char>(head[i]);
    if (c == '\r') {
      if (i + 1 < head.size() ? head[i + 1] != '\n' : whole) return true;
    } else if (c == '\n') {
      if (i == 0 || head[i - 1] != '\r') return true;
    } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
      return true;
    }
  }
  return false;
}

// Calls `each` with every member of a comma-separated field value, trimmed; empty
// members are skipped as the list syntax allows.
template <typename Each>
void forEachMember(std::string_view value, Each each) {
  while (true) {
    size_t comma = value.find(',');
    std::string_view member = trimmed(value.substr(0, comma));
    if (!member.empty()) each(member);
    if (comma == value.npos) return;
    value.remove_prefix(comma + 1);
  }
}

size_t afterEmptyLines(std::string_view received) {
  size_t start = 0;
  while (received.substr(start, 2) == "\r\n") start += 2;
  return start;
}

}  // namespace

RequestFrame frameRequest(std::string_view received, size_t maxHeadBytes, size_t maxBodyBytes) {
  RequestFrame frame;
  auto refuse = [&frame](int status) {
    frame.state = RequestFrame::State::kRefused;
    frame.status = status;
    frame.headBytes = 0;
    return frame;
  };
  // Empty lines before the request line are let pass (RFC 9112 section 2.2).
  size_t start = afterEmptyLines(received);
  size_t blank = received.find("\r\n\r\n", start);
  bool whole = blank != received.npos;
  std::string_view head = whole ? received.substr(0, blank + 4) : received;

  // The request line's words as far as they came, for the log.
  size_t lineEnd = std::min(head.find("\r\n", start), head.size());
  std::string_view line = head.substr(start, lineEnd - start);
  size_t space = line.find(' ');
  frame.method = {start, std::min(space, line.size())};
  if (space != line.npos) {
    size_t targetEnd = std::min(line.find(' ', space + 1), line.size());
    frame.target = {start + space + 1, targetEnd - space - 1};
  }

  if (head.size() > maxHeadBytes) return refuse(431);
  if (hasStrayByte(head, whole)) return refuse(400);
  if (!whole) return frame;

  // method SP target SP version, one space each.
  size_t secondSpace = space == line.npos ? line.npos : line.find(' ', space + 1);
  if (secondSpace == line.npos || line.find(' ', secondSpace + 1) != line.npos ||
      !isToken(line.substr(0, space)) ||
      !isTarget(line.substr(space + 1, secondSpace - space - 1))) {
    return refuse(400);
  }
  std::string_view version = line.substr(secondSpace + 1);
  bool http11 = version == "HTTP/1.1";
  if (!http11 && version != "HTTP/1.0") {
    bool wellFormed = version.size() == 8 && version.substr(0, 5) == "HTTP/" &&
                      isDigit(version[5]) && version[6] == '.' && isDigit(version[7]);
    return refuse(wellFormed ? 505 : 400);
  }

  std::optional<size_t> announced;
  int hosts = 0;
  bool close = false;
  bool keepAlive = false;
  bool continues = false;
  bool unknownExpectation = false;
  for (size_t at = lineEnd + 2; at < blank + 2;) {
    size_t end = head.find("\r\n", at);
    std::string_view field = head.substr(at, end - at);
    at = end + 2;
    // A line that begins with a space or a tab continues the one before (obs-fold).
    if (field.front() == ' ' || field.front() == '\t') return refuse(400);
    size_t colon = field.find(':');
    if (colon == field.npos || !isToken(field.substr(0, colon))) return refuse(400);
    std::string_view name = field.substr(0, colon);
    std::string_view value = trimmed(field.substr(colon + 1));
    if (sameName(name, "host")) {
      if (!isHost(value)) return refuse(400);
      ++hosts;
    } else if (sameName(name, "transfer-encoding")) {
      // A body whose end only its encoding tells is not taken: 411 asks for a length.
      return refuse(411);
    } else if (sameName(name, "content-length")) {
      auto bytes = length(value);
      if (!bytes || announced) return refuse(400);
      announced = bytes;
    } else if (sameName(name, "expect")) {
      forEachMember(value, [&](std::string_view member) {
        (sameName(member, "100-continue") ? continues : unknownExpectation) = true;
      });
    } else if (sameName(name, "connection")) {
      forEachMember(value, [&](std::string_view member) {
        if (sameName(member, "close")) close = true;
        if (sameName(member, "keep-alive")) keepAlive = true;
      });
    } else if (sameName(name, "x-real-ip")) {
      frame.realIp = {static_cast<size_t>(value.data() - received.data()), value.size()};
    }
  }
  if (hosts > 1 || (http11 && hosts == 0)) return refuse(400);
  if (unknownExpectation) return refuse(417);

  frame.headBytes = head.size();
  frame.closeAfter = close || (!http11 && !keepAlive);
  size_t body = announced.value_or(0);
  if (body > maxBodyBytes) {
    frame.bodyTooLarge = true;
    frame.state = RequestFrame::State::kWhole;
    return frame;
  }
  frame.bodyBytes = body;
  // An HTTP/1.0 client cannot take a 100 (Continue): it sends its body anyway.
  frame.expectsContinue = continues && http11 && body > 0;
  if (received.size() - frame.headBytes >= body) frame.state = RequestFrame::State::kWhole;
  return frame;
}

LibraryHead libraryHead(std::string_view head) {
  LibraryHead out;
  size_t at = afterEmptyLines(head);
  size_t lineEnd = head.find("\r\n", at) + 2;
  out.text = head.substr(at, lineEnd - at);
  for (at = lineEnd; at < head.size();) {
    size_t end = head.find("\r\n", at) + 2;
    std::string_view line = head.substr(at, end - at);
    at = end;
    std::string_view name = line.substr(0, line.find(':'));
    if (sameName(name, "range")) {
      if (!out.range.empty()) out.range += ", ";
      out.range += trimmed(line.substr(name.size() + 1, line.size() - name.size() - 3));
    } else if (!sameName(name, "expect")) {
      out.text += line;
    }
  }
  return out;
}

}  // namespace olvane::site

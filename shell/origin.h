// Whether an address lies under a web origin, shared by the page's server and the
// host's checks so that both draw the line in the same place.
#pragma once

#include <algorithm>
#include <string_view>

namespace olvane {

// Whether `address` lies under `origin` ("scheme://host"): the origin itself, or
// followed by a path, query or fragment. Scheme and host ignore case, as the web
// view does.
inline bool underOrigin(std::string_view origin, std::string_view address) {
  if (origin.empty() || address.size() < origin.size()) return false;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  if (!std::ranges::equal(address.substr(0, origin.size()), origin,
                          [&](unsigned char x, unsigned char y) { return lower(x) == lower(y); })) {
    return false;
  }
  if (address.size() == origin.size()) return true;
  const char next = address[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace olvane

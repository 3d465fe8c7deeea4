/*
 * Scans the headers in order; a missing header and an empty one both give "".
 */
#include "site/src/http.h"

#include "site/src/names.h"

namespace olvane::site {

std::string HttpRequest::header(std::string_view name) const {
  std::string wanted = lowerAscii(name);
  for (const auto& [key, value] : headers) {
    if (lowerAscii(key) == wanted) return value;
  }
  return {};
}

}  // namespace olvane::site

// The site's view of one HTTP exchange, independent of the server library, so the
// routes can be exercised directly.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace olvane::site {

struct HttpRequest {
  std::string method;
  // As sent: still percent-encoded, query included.
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string remoteAddress;

  // The first value of a header, its name compared without letter case.
  std::string header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  // When set, the body is this file, streamed from disk.
  std::string filePath;
  std::vector<std::pair<std::string, std::string>> headers;
};

}  // namespace olvane::site

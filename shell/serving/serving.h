// How the program answers its web view under the page origin: only from the
// resources compiled into it, never from a file of the machine. Any request path,
// however malformed, is answered with an embedded resource or with the page.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/serving/resource_table.h"

namespace olvane::serving {

struct Response {
  int status;
  std::string contentType;
  std::string body;
  // Exactly "Content-Type" and "Access-Control-Allow-Origin", in that order.
  std::vector<std::pair<std::string, std::string>> headers;
};

struct Resolution {
  std::string path;          // the requested path, without its leading "/"
  const Resource* resource;  // what answers it; nullptr only if the table has no page
};

// Finds the resource that answers `request` (see requestPath): the path itself,
// then the path + ".html", the path + "/index.html", and at last the page.
Resolution resolve(const ResourceTable& table, std::string_view request);

// The answer to `request`, decompressed on every call: status 200, the resource's
// bytes (a page's ill-formed UTF-8 made U+FFFD) and its content type.
Response serve(const ResourceTable& table, std::string_view request);

// The same, from the page built into this program.
Response serve(std::string_view request);

}  // namespace olvane::serving

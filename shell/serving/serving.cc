/*
 * Turns a request address into a full response from a resource table. The address is reduced to a
 * path, up to four keys are tried for it, and the resource found is decompressed, repaired if it
 * is HTML, and given a content type. The requested path travels along with the resource, because
 * the type depends on both.
 */
#include "shell/serving/serving.h"

#include <array>

#include "common/utf8.h"
#include "shell/config.h"
#include "shell/serving/content_type.h"
#include "shell/serving/request_path.h"
#include "shell/serving/resources.h"

namespace olvane::serving {
namespace {

constexpr std::string_view kPageKey = "/index.html";

Response answer(int status, std::string_view type, std::string body) {
  std::string contentType(type);
  // The list copies contentType, so it must be built before the move below.
  std::vector<std::pair<std::string, std::string>> headers = {
      {"Content-Type", contentType},
      {"Access-Control-Allow-Origin", std::string(config::kPageOrigin)}};
  return Response{status, std::move(contentType), std::move(body), std::move(headers)};
}

}  // namespace

Resolution resolve(const ResourceTable& table, std::string_view request) {
  Resolution resolution{requestPath(request), nullptr};
  const std::array<std::string_view, 3> suffixes = {"", ".html", "/index.html"};
  std::string key;
  // 12 is the leading "/" plus the 11 characters of "/index.html", the longest suffix, so the key
  // is not reallocated in the loop.
  key.reserve(resolution.path.size() + 12);
  for (const std::string_view suffix : suffixes) {
    key.assign("/").append(resolution.path).append(suffix);
    resolution.resource = find(table, key);
    if (resolution.resource != nullptr) return resolution;
  }
  resolution.resource = find(table, kPageKey);
  return resolution;
}

Response serve(const ResourceTable& table, std::string_view request) {
  const Resolution resolution = resolve(table, request);
  // Neither can happen with a table from the embedding tool, which insists on a page
  // and checks every stream it writes; a broken build still gets no garbage.
  if (resolution.resource == nullptr) {
    return answer(500, "text/plain", "the resource table has no " + std::string(kPageKey));
  }
  Result<std::string> body = decompress(*resolution.resource);
  if (!body) return answer(500, "text/plain", body.error());
  std::string& bytes = body.value();
  // Repair can change the bytes, so it comes before the type is chosen from them.
  if (resolution.resource->key.ends_with(".html")) repairUtf8(bytes);
  const std::string_view type = contentType(resolution.path, bytes);
  return answer(200, type, std::move(bytes));
}

Response serve(std::string_view request) { return serve(resources::page(), request); }

}  // namespace olvane::serving

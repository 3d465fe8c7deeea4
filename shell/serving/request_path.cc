#include "shell/serving/request_path.h"

#include "common/percent_decode.h"
#include "common/utf8.h"
#include "shell/config.h"
#include "shell/origin.h"

namespace olvane::serving {
namespace {

// The request without the page origin in front, when it is a whole address under
// it; any other address stays whole and so names no resource.
std::string_view withoutOrigin(std::string_view request) {
  if (!underOrigin(config::kPageOrigin, request)) return request;
  return request.substr(config::kPageOrigin.size());
}

}  // namespace

std::string requestPath(std::string_view request) {
  std::string_view path = withoutOrigin(request);
  path = path.substr(0, path.find_first_of("?#"));
  // A path with a stray "%" is looked up as written: it names no resource.
  std::string decoded = percentDecode(path).valueOr(std::string(path));
  repairUtf8(decoded);
  if (decoded.ends_with('/')) decoded.pop_back();
  if (decoded.empty()) return "index.html";
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return decoded;
}

}  // namespace olvane::serving

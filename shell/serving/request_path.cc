#include "shell/serving/request_path.h"

#include "shell/config.h"
#include "shell/origin.h"
#include "shell/serving/utf8.h"

namespace olvane::serving {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The request without the page origin in front, when it is a whole address under
// it; any other address stays whole and so names no resource.
std::string_view withoutOrigin(std::string_view request) {
  if (!underOrigin(config::kPageOrigin, request)) return request;
  return request.substr(config::kPageOrigin.size());
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    int high = -1;
    int low = -1;
    if (text[i] == '%' && text.size() - i >= 3) {
      high = hexValue(text[i + 1]);
      low = hexValue(text[i + 2]);
    }
    if (high >= 0 && low >= 0) {
      decoded.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

std::string requestPath(std::string_view request) {
  std::string_view path = withoutOrigin(request);
  path = path.substr(0, path.find_first_of("?#"));
  std::string decoded = percentDecode(path);
  repairUtf8(decoded);
  if (decoded.ends_with('/')) decoded.pop_back();
  if (decoded.empty()) return "index.html";
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return decoded;
}

}  // namespace olvane::serving

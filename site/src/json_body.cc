/*
 * Parses without throwing: malformed text gives kInvalidBody, while valid JSON such as "[1]" gives
 * kBodyNotObject.
 */
#include "site/src/json_body.h"

namespace olvane::site {

Result<nlohmann::json> objectBody(const HttpRequest& request) {
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return Failure{kInvalidBody};
  if (!body.is_object()) return Failure{kBodyNotObject};
  return body;
}

}  // namespace olvane::site

#include "site/src/json_body.h"

namespace olvane::site {

Result<nlohmann::json> objectBody(const HttpRequest& request) {
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return Failure{"Corps JSON invalide."};
  if (!body.is_object()) return Failure{"Le corps doit être un objet JSON."};
  return body;
}

}  // namespace olvane::site

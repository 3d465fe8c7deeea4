#include "site/src/json_body.h"

#include "site/src/answers.h"

namespace olvane::site {

std::optional<nlohmann::json> objectBody(const HttpRequest& request, HttpResponse& refusal) {
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded()) {
    refusal = textError(400, "Corps JSON invalide.");
    return std::nullopt;
  }
  if (!body.is_object()) {
    refusal = textError(400, "Le corps doit être un objet JSON.");
    return std::nullopt;
  }
  return body;
}

}  // namespace olvane::site

// The body of an API request, read as the JSON object every endpoint expects.
#pragma once

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "site/src/http.h"

namespace olvane::site {

inline constexpr const char* kInvalidBody = "Corps JSON invalide.";
inline constexpr const char* kBodyNotObject = "Le corps doit être un objet JSON.";

// The body as a JSON object, or why it is not one (answered with 400).
Result<nlohmann::json> objectBody(const HttpRequest& request);

}  // namespace olvane::site

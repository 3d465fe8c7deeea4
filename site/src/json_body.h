// The body of an API request, read as the JSON object every endpoint expects.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "site/src/http.h"

namespace olvane::site {

// Parses a JSON object body; the 400 to send otherwise.
std::optional<nlohmann::json> objectBody(const HttpRequest& request, HttpResponse& refusal);

}  // namespace olvane::site

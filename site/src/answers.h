// The shapes the site's answers take: a short French sentence as plain text for an
// error, JSON for the game's API, and 405 with the methods a path accepts.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "site/src/http.h"

namespace olvane::site {

// Answers an error with its short French sentence as a plain-text body: the game
// shows a failed call as "HTTP ", the status and the body, so the player reads
// the sentence itself.
HttpResponse textError(int status, std::string_view text);
HttpResponse jsonAnswer(int status, const nlohmann::json& value);
// `allow` lists the methods the path accepts, as the Allow header writes them.
HttpResponse methodNotAllowed(std::string_view allow);
// An amount of bytes as the site's texts write it: "16 Kio".
std::string kibibytes(size_t bytes);

}  // namespace olvane::site

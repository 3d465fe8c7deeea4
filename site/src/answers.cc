/*
 * Builds the common HTTP answers, each with its content type and UTF-8 charset; a refused method
 * also names the allowed ones in its Allow header.
 */
#include "site/src/answers.h"

namespace olvane::site {

HttpResponse textError(int status, std::string_view text) {
  return {status, "text/plain; charset=utf-8", std::string(text), {}, {}};
}

HttpResponse jsonAnswer(int status, const nlohmann::json& value) {
  return {status, "application/json; charset=utf-8", value.dump(), {}, {}};
}

HttpResponse methodNotAllowed(std::string_view allow) {
  auto response = textError(405, "Méthode non permise.");
  response.headers.emplace_back("Allow", std::string(allow));
  return response;
}

// Division rounds down: 2047 bytes read "1 Kio".
std::string kibibytes(size_t bytes) { return std::to_string(bytes / 1024) + " Kio"; }

}  // namespace olvane::site

/*
 * Builds the answer for one file of the game's folder. serveGame finds the file through
 * fileInFolder, types it by its plain name, may swap in a compressed form, then picks one of two
 * caching rules from the name. The form is chosen before the entity tag is computed, so that the
 * tag describes the bytes actually sent. No state is shared between requests beyond one compiled
 * pattern.
 */
#include "site/src/game_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>

#include "shell/serving/content_type.h"
#include "site/src/answers.h"
#include "site/src/files.h"
#include "site/src/names.h"

namespace olvane::site {

namespace {

// The weight a client gives a coding, from 0 (refused) to 1; a coding it does not
// name takes the weight of "*", else 0.
struct Weights {
  // Empty means the field did not name the coding, which is not the same as naming it with weight
  // 0: "br;q=0, *" leaves brotli at 0 while gzip takes 1 from "*".
  std::optional<double> brotli, gzip, any;
  double of(const std::optional<double>& named) const { return named.value_or(any.value_or(0)); }
};

// Cuts one comma-separated element off the front at each turn until nothing is left. A coding
// named twice keeps its last weight, and codings other than these are ignored.
Weights readWeights(std::string_view field) {
  Weights weights;
  while (!field.empty()) {
    size_t comma = field.find(',');
    std::string_view element = field.substr(0, comma);
    field.remove_prefix(comma == std::string_view::npos ? field.size() : comma + 1);
    size_t semicolon = element.find(';');
    std::string coding = lowerAscii(trimSpaces(element.substr(0, semicolon)));
    double weight = 1;
    if (semicolon != std::string_view::npos) {
      std::string parameter = lowerAscii(trimSpaces(element.substr(semicolon + 1)));
      double value = 0;
      // Without a readable q-value the weight stays 1; one out of range is clamped, so "q=5"
      // counts as 1.
      if (parameter.starts_with("q=") && std::sscanf(parameter.c_str() + 2, "%lf", &value) == 1) {
        weight = std::clamp(value, 0.0, 1.0);
      }
    }
    if (coding == "br") weights.brotli = weight;
    if (coding == "gzip" || coding == "x-gzip") weights.gzip = weight;
    if (coding == "*") weights.any = weight;
  }
  return weights;
}

// A name such as "olvane.0123456789.js": its content never changes under it.
bool contentAddressed(const std::string& name) {
  // The whole name must match, with exactly ten lowercase hexadecimal digits in the middle. A name
  // that fails is merely checked again at each visit.
  static const std::regex kAddressed(R"([a-z0-9-]+\.[0-9a-f]{10}\.[a-z]+)");
  return std::regex_match(name, kAddressed);
}

// Text is sent as UTF-8, as the build writes it.
std::string typeOf(const std::string& name) {
  std::string type(serving::typeByExtension(name));
  if (type.empty()) return "application/octet-stream";
  if (type.starts_with("text/") || type.ends_with("+json")) type += "; charset=utf-8";
  return type;
}

// A validator of the file as it is on disk: its size and when it was written.
std::string entityTag(const std::filesystem::path& file) {
  // Errors go to `error` rather than being thrown, so a file removed since it was found does not
  // end the request here.
  std::error_code error;
  auto size = std::filesystem::file_size(file, error);
  auto written = std::filesystem::last_write_time(file, error).time_since_epoch().count();
  char tag[64];
  std::snprintf(tag, sizeof tag, "\"%jx-%jx\"", static_cast<uintmax_t>(size),
                static_cast<uintmax_t>(written));
  return tag;
}

// Whether If-None-Match names `tag` (or "*"), weak tags compared as strong ones.
bool stillGood(std::string_view ifNoneMatch, std::string_view tag) {
  // An empty field never enters the loop and gives false. Splitting at commas suits the tags made
  // by entityTag, which hold only hexadecimal digits and a dash between the quotes.
  while (!ifNoneMatch.empty()) {
    size_t comma = ifNoneMatch.find(',');
    std::string_view candidate = trimSpaces(ifNoneMatch.substr(0, comma));
    ifNoneMatch.remove_prefix(comma == std::string_view::npos ? ifNoneMatch.size() : comma + 1);
    if (candidate.starts_with("W/")) candidate.remove_prefix(2);
    if (candidate == "*" || candidate == tag) return true;
  }
  return false;
}

}  // namespace

// Brotli wins ties, so "gzip, br" gives "br" but "gzip, br;q=0.5" gives "gzip". An empty field
// leaves both weights at 0 and gives "".
std::string_view chooseEncoding(std::string_view acceptEncoding) {
  Weights weights = readWeights(acceptEncoding);
  double brotli = weights.of(weights.brotli);
  double gzip = weights.of(weights.gzip);
  if (brotli > 0 && brotli >= gzip) return "br";
  if (gzip > 0) return "gzip";
  return "";
}

HttpResponse serveGame(const std::string& folder, const HttpRequest& request,
                       std::string_view segment) {
  auto path = fileInFolder(folder, segment.empty() ? "index.html" : segment);
  if (!path) return fileNotFound();
  std::string name = path->filename().string();
  HttpResponse response{200, typeOf(name), "", path->string(), {}};
  auto& headers = response.headers;

  // The compressed forms sit beside the file; one is chosen only where both are.
  auto brotli = fileInFolder(folder, name + ".br");
  auto gzip = fileInFolder(folder, name + ".gz");
  if (brotli && gzip) {
    // Sent even when the plain file is chosen, since a shared cache must not give that answer to a
    // client with another Accept-Encoding.
    headers.emplace_back("Vary", "Accept-Encoding");
    std::string_view encoding = chooseEncoding(request.header("Accept-Encoding"));
    if (encoding == "br") response.filePath = brotli->string();
    if (encoding == "gzip") response.filePath = gzip->string();
    if (!encoding.empty()) headers.emplace_back("Content-Encoding", std::string(encoding));
  }
  headers.emplace_back("X-Content-Type-Options", "nosniff");
  headers.emplace_back("Referrer-Policy", "same-origin");
  headers.emplace_back("Content-Security-Policy", std::string(kGamePolicy));
  // Returns before any tag is made: new content comes under a new name, so there is nothing to
  // revalidate during the 31536000 seconds (365 days).
  if (contentAddressed(name)) {
    headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
    return response;
  }
  std::string tag = entityTag(response.filePath);
  headers.emplace_back("Cache-Control", "no-cache");
  headers.emplace_back("ETag", tag);
  // The path must be cleared along with the type, or the file would still be streamed as a body;
  // the caching headers stay on the 304.
  if (stillGood(request.header("If-None-Match"), tag)) {
    response.status = 304;
    response.contentType.clear();
    response.filePath.clear();
  }
  return response;
}

HttpResponse gameWithSlash() {
  // From /jouer, a browser would resolve a relative "app.js" to /app.js instead of /jouer/app.js.
  HttpResponse response = textError(301, "Le jeu est à /jouer/.");
  response.headers.emplace_back("Location", "/jouer/");
  return response;
}

}  // namespace olvane::site

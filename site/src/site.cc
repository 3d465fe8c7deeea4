/*
 * Takes a request to its answer by splitting the raw target into segments and matching their
 * number and text, API paths first, then downloads, the game and the pages. The handlers share one
 * context holding the store and the configuration. The entry point wraps the routing: it turns
 * exceptions into error answers and then adds the cross-origin headers to API answers, while
 * preflight requests get theirs inside the routing.
 */
#include "site/src/site.h"

#include "common/percent_decode.h"
#include "site/src/answers.h"
#include "site/src/cors.h"
#include "site/src/files.h"
#include "site/src/game_files.h"
#include "site/src/leaderboard_route.h"
#include "site/src/page_routes.h"
#include "site/src/pages.h"
#include "site/src/saves.h"
#include "site/src/score_posts.h"
#include "site/src/sign_in.h"
#include "site/src/sign_up.h"
#include "site/src/text.h"

namespace olvane::site {

namespace {

// Splits the path of a raw target into its still-encoded segments.
std::vector<std::string> segmentsOf(std::string_view target) {
  // The query is cut off first. "/api/app/login?x=1" gives "api", "app", "login"; "/" gives one
  // empty segment and "/jouer/" gives "jouer" and an empty one. A target without a leading slash
  // gives no segments at all.
  std::string_view path = target.substr(0, target.find('?'));
  std::vector<std::string> segments;
  if (path.empty() || path.front() != '/') return segments;
  path.remove_prefix(1);
  while (true) {
    size_t slash = path.find('/');
    segments.emplace_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

bool isApi(const std::vector<std::string>& segments) {
  return !segments.empty() && segments[0] == "api";
}

}  // namespace

Site::Site(Store& store, SiteConfig config) : context_(store, std::move(config)) {}

HttpResponse Site::handle(const HttpRequest& request) {
  // Split outside the try block, because the segments are needed again below even when routing
  // throws.
  auto segments = segmentsOf(request.target);
  HttpResponse response;
  try {
    response = route(request, segments);
  } catch (const StoreUnavailable&) {
    response = textError(503, "Base de données injoignable : réessaie dans un instant.");
    response.headers.emplace_back("Retry-After", "5");
  } catch (const std::exception& error) {
    // The log line shows the status; the detail stays out of the answer.
    response = textError(500, "Erreur interne du site.");
  }
  // Done after the catches, so that 503 and 500 answers carry the headers too. OPTIONS is left out
  // because route has already set its headers, and a second pass would add to them.
  if (isApi(segments) && request.method != "OPTIONS") {
    std::string origin = request.header("Origin");
    auto cors = decideCors(context_.config.origins, origin, false, "", "");
    response.headers.insert(response.headers.end(), cors.headers.begin(), cors.headers.end());
  }
  return response;
}

// These requests never pass through handle, so the cross-origin headers are added here as well.
HttpResponse Site::refusedEarly(const HttpRequest& request, int status) {
  HttpResponse response =
      status == 413 ? textError(413, "Corps trop grand : " + kibibytes(kMaxBodyBytes) + " au plus.")
                    : textError(status, "Requête invalide.");
  if (isApi(segmentsOf(request.target))) {
    auto cors = decideCors(context_.config.origins, request.header("Origin"), false, "", "");
    response.headers.insert(response.headers.end(), cors.headers.begin(), cors.headers.end());
  }
  return response;
}

HttpResponse Site::route(const HttpRequest& request, const std::vector<std::string>& segments) {
  const std::string& method = request.method;
  const SiteConfig& config = context_.config;
  bool reads = method == "GET" || method == "HEAD";
  // Every test of segments[0] further down relies on this check.
  if (segments.empty()) return pageNotFound();

  // Answered before any route is matched, so a preflight gets the same treatment on every API
  // path, known or not.
  if (isApi(segments) && method == "OPTIONS") {
    auto cors = decideCors(config.origins, request.header("Origin"), true,
                           request.header("Access-Control-Request-Method"),
                           request.header("Access-Control-Request-Headers"));
    HttpResponse response =
        cors.refused ? textError(403, "Origine non autorisée.") : HttpResponse{204, "", "", {}, {}};
    response.headers = cors.headers;
    return response;
  }
  if (segments.size() == 3 && segments[0] == "api" && segments[1] == "app") {
    if (segments[2] == "login") {
      return method == "POST" ? login(context_, request) : methodNotAllowed("POST");
    }
    if (segments[2] == "clicker") {
      if (method == "POST") return postScore(context_, request);
      if (reads) return readLeaderboard(context_, request);
      if (method == "DELETE") return signOut(context_, request);
      return methodNotAllowed("GET, POST, DELETE");
    }
    if (segments[2] == "save") {
      if (method == "PUT") return putSave(context_, request);
      if (reads) return readLatestSave(context_, request);
      return methodNotAllowed("GET, PUT");
    }
    if (segments[2] == "saves")
      return reads ? listSaves(context_, request) : methodNotAllowed("GET");
  }
  if (segments.size() == 4 && segments[0] == "api" && segments[1] == "app" &&
      segments[2] == "saves") {
    return reads ? readSave(context_, request, segments[3]) : methodNotAllowed("GET");
  }
  if (segments.size() == 2 && segments[0] == "api" && segments[1] == "health") {
    return reads ? health(context_) : methodNotAllowed("GET");
  }
  if (segments.size() == 3 && segments[0] == "api" && segments[1] == "files") {
    if (!reads) return methodNotAllowed("GET");
    return serveFile(config.filesDir, segments[2], FileKind::kPicture);
  }
  // No API path goes past this point, so an unknown one gets a short text answer and not a page.
  if (isApi(segments)) return textError(404, "Adresse inconnue.");

  if (segments.size() == 2 && segments[0] == "telechargements") {
    if (!reads) return methodNotAllowed("GET");
    // Must come before the general case, which would treat the manifest as a package file.
    if (segments[1] == "maj.json") return serveManifest(config.releasesDir);
    return serveFile(config.releasesDir, segments[1], FileKind::kPackage);
  }
  // With no game directory set, this block is skipped and "/jouer" is handled like any other
  // single-segment path below.
  if (segments[0] == "jouer" && !config.gameDir.empty()) {
    if (!reads) return methodNotAllowed("GET");
    // "/jouer" has one segment; "/jouer/" has two, the second empty, and so reaches serveGame with
    // an empty file name.
    if (segments.size() == 1) return gameWithSlash();
    if (segments.size() == 2) return serveGame(config.gameDir, request, segments[1]);
    return pageNotFound();
  }
  if (segments.size() != 1) return pageNotFound();
  const std::string& first = segments[0];
  // The fixed names here and below are matched before profiles, so a profile with such a name is
  // not reached by this path.
  if (first == "inscription") {
    if (method == "POST") return signUp(context_, request);
    if (reads) return signUpPage({}, "");
    return methodNotAllowed("GET, POST");
  }
  if (!reads) return methodNotAllowed("GET");
  // The root path "/" arrives as one empty segment.
  if (first.empty()) return home(context_);
  if (first == "site.css") return stylesheet();
  // Decoded only after the split, so an encoded slash stays inside the name: "/a%2Fb" is one
  // segment and asks for the profile "a/b". Text that does not decode gets the not-found page.
  auto name = percentDecode(first);
  if (!name) return pageNotFound();
  return profile(context_, *name);
}

}  // namespace olvane::site

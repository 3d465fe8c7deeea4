#include "site/src/site.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "site/src/cors.h"
#include "site/src/files.h"
#include "site/src/names.h"
#include "site/src/options.h"
#include "site/src/pages.h"
#include "site/src/secrets.h"
#include "site/src/text.h"

namespace olvane::site {

namespace {

// Splits the path of a raw target into its still-encoded segments.
std::vector<std::string> segmentsOf(std::string_view target) {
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

int64_t systemClock() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

SiteConfig withDefaults(SiteConfig config) {
  if (!config.clock) config.clock = systemClock;
  if (!config.makeLimit) config.makeLimit = inMemoryLimit;
  return config;
}

HttpResponse json(int status, const nlohmann::json& value) {
  return {status, "application/json; charset=utf-8", value.dump(), {}, {}};
}

HttpResponse methodNotAllowed(std::string_view allow) {
  auto response = textError(405, "Méthode non permise.");
  response.headers.emplace_back("Allow", std::string(allow));
  return response;
}

bool isApi(const std::vector<std::string>& segments) {
  return !segments.empty() && segments[0] == "api";
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Parses a JSON object body; the 400 to send otherwise.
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

}  // namespace

HttpResponse textError(int status, std::string_view text) {
  return {status, "text/plain; charset=utf-8", std::string(text), {}, {}};
}

std::string kibibytes(size_t bytes) { return std::to_string(bytes / 1024) + " Kio"; }

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (lowerAscii(key) == lowerAscii(name)) return value;
  }
  return {};
}

Site::Site(Store& store, SiteConfig settings)
    : store_(store),
      config_(withDefaults(std::move(settings))),
      posts_(config_.makeLimit("posts", config_.postsPerMinute, 60'000)),
      signUps_(config_.makeLimit("sign-ups", config_.signUpsPerHour, 3'600'000)),
      signIns_(config_.signIn, config_.makeLimit) {}

HttpResponse Site::handle(const HttpRequest& request) {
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
  if (isApi(segments) && request.method != "OPTIONS") {
    std::string origin = request.header("Origin");
    auto cors = decideCors(config_.origins, origin, false, "", "");
    response.headers.insert(response.headers.end(), cors.headers.begin(), cors.headers.end());
  }
  return response;
}

HttpResponse Site::refusedEarly(const HttpRequest& request, int status) {
  HttpResponse response =
      status == 413 ? textError(413, "Corps trop grand : " + kibibytes(kMaxBodyBytes) + " au plus.")
                    : textError(status, "Requête invalide.");
  if (isApi(segmentsOf(request.target))) {
    auto cors = decideCors(config_.origins, request.header("Origin"), false, "", "");
    response.headers.insert(response.headers.end(), cors.headers.begin(), cors.headers.end());
  }
  return response;
}

HttpResponse Site::route(const HttpRequest& request, const std::vector<std::string>& segments) {
  const std::string& method = request.method;
  bool reads = method == "GET" || method == "HEAD";
  if (segments.empty()) return pageNotFound();

  if (isApi(segments) && method == "OPTIONS") {
    auto cors = decideCors(config_.origins, request.header("Origin"), true,
                           request.header("Access-Control-Request-Method"),
                           request.header("Access-Control-Request-Headers"));
    HttpResponse response =
        cors.refused ? textError(403, "Origine non autorisée.") : HttpResponse{204, "", "", {}, {}};
    response.headers = cors.headers;
    return response;
  }
  if (segments.size() == 3 && segments[0] == "api" && segments[1] == "app") {
    if (segments[2] == "login") return method == "POST" ? login(request) : methodNotAllowed("POST");
    if (segments[2] == "clicker") {
      if (method == "POST") return postScore(request);
      if (reads) return readLeaderboard(request);
      if (method == "DELETE") return signOut(request);
      return methodNotAllowed("GET, POST, DELETE");
    }
  }
  if (segments.size() == 2 && segments[0] == "api" && segments[1] == "health") {
    return reads ? health() : methodNotAllowed("GET");
  }
  if (segments.size() == 3 && segments[0] == "api" && segments[1] == "files") {
    if (!reads) return methodNotAllowed("GET");
    return serveFile(config_.filesDir, segments[2], FileKind::kPicture);
  }
  if (isApi(segments)) return textError(404, "Adresse inconnue.");

  if (segments.size() == 2 && segments[0] == "telechargements") {
    if (!reads) return methodNotAllowed("GET");
    if (segments[1] == "maj.json") return serveManifest(config_.releasesDir);
    return serveFile(config_.releasesDir, segments[1], FileKind::kPackage);
  }
  if (segments.size() != 1) return pageNotFound();
  const std::string& first = segments[0];
  if (first == "inscription") {
    if (method == "POST") return signUp(request);
    if (reads) return signUpPage({}, "");
    return methodNotAllowed("GET, POST");
  }
  if (!reads) return methodNotAllowed("GET");
  if (first.empty()) return home();
  if (first == "site.css") return stylesheet();
  auto name = percentDecode(first);
  if (!name) return pageNotFound();
  return profile(*name);
}

namespace {

// The hash of the request's bearer token, or the 401 to send when it has none.
std::optional<std::string> bearerTokenHash(const HttpRequest& request, HttpResponse& refusal) {
  std::string header = request.header("Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  if (header.size() <= kBearer.size() || header.compare(0, kBearer.size(), kBearer) != 0) {
    refusal = textError(401, "Jeton manquant : connecte-toi.");
    return std::nullopt;
  }
  return tokenHash(header.substr(kBearer.size()));
}

}  // namespace

std::optional<int64_t> Site::authenticate(const HttpRequest& request, HttpResponse& refusal) {
  auto hash = bearerTokenHash(request, refusal);
  if (!hash) return std::nullopt;
  auto owner = store_.tokenOwner(*hash, config_.clock());
  if (!owner) refusal = textError(401, "Session expirée ou inconnue : reconnecte-toi.");
  return owner;
}

HttpResponse Site::login(const HttpRequest& request) {
  HttpResponse refusal;
  auto body = objectBody(request, refusal);
  if (!body) return refusal;
  auto username = body->find("username");
  auto password = body->find("password");
  if (username == body->end() || password == body->end() || !username->is_string() ||
      !password->is_string()) {
    return textError(400, "Champs attendus : username et password, en texte.");
  }
  std::string identifier(trimSpaces(username->get_ref<const std::string&>()));
  const auto& secret = password->get_ref<const std::string&>();
  int64_t now = config_.clock();
  std::string throttleKey = lowerAscii(identifier);
  if (!signIns_.admit(throttleKey, clientAddress(request), now)) {
    auto response = textError(429, "Trop de tentatives de connexion : réessaie plus tard.");
    response.headers.emplace_back("Retry-After", "60");
    return response;
  }
  std::optional<Account> account;
  if (!identifier.empty() && secret.size() <= kMaxPasswordBytes)
    account = store_.findAccount(identifier);
  bool good = false;
  if (account) {
    good = verifyPassword(account->passwordHash, secret);
  } else {
    verifyAgainstNothing(secret);
  }
  if (!good) {
    signIns_.failed(throttleKey, now);
    return textError(401, "Identifiant ou mot de passe incorrect.");
  }
  signIns_.succeeded(throttleKey);
  std::string token = newToken();
  store_.addToken(account->id, tokenHash(token), now + config_.tokenLifetimeMs);
  return json(200, {{"token", token},
                    {"username", account->name},
                    {"displayName", account->displayName},
                    {"total", account->total}});
}

HttpResponse Site::postScore(const HttpRequest& request) {
  HttpResponse refusal;
  auto hash = bearerTokenHash(request, refusal);
  if (!hash) return refusal;
  // An unknown token answers 401 before a body the site cannot read.
  auto unreadable = [&](HttpResponse answer) {
    HttpResponse unknown;
    return authenticate(request, unknown) ? answer : unknown;
  };
  auto body = objectBody(request, refusal);
  if (!body) return unreadable(refusal);
  auto total = body->find("total");
  if (total == body->end() || !total->is_number() || total->get<double>() < 0) {
    return unreadable(textError(400, "« total » doit être un nombre positif ou nul."));
  }
  double seenReset = 0;
  if (auto seen = body->find("seenReset"); seen != body->end() && !seen->is_null()) {
    if (!seen->is_number()) return unreadable(textError(400, "« seenReset » doit être un nombre."));
    seenReset = seen->get<double>();
  }
  int64_t now = config_.clock();
  double posted = total->get<double>();
  auto outcome =
      store_.postScore(*hash, now, *posts_, [&](const Account& stored, int64_t lastReset) {
        return scorePost(config_.cap, stored, posted, seenReset, lastReset, now);
      });
  auto* refused = std::get_if<PostRefused>(&outcome);
  if (refused && *refused == PostRefused::kTooManyPosts) {
    auto response =
        textError(429, "Trop d’envois de score : " + std::to_string(config_.postsPerMinute) +
                           " par minute au plus.");
    response.headers.emplace_back("Retry-After", "10");
    return response;
  }
  auto* result = std::get_if<PostedScore>(&outcome);
  if (!result) return textError(401, "Session expirée ou inconnue : reconnecte-toi.");
  const Account& account = result->account;
  nlohmann::json answer = {
      {"total", account.total}, {"score", account.score}, {"rang", result->position}};
  if (account.total < std::floor(posted)) answer["clipped"] = true;
  int64_t lastReset = result->lastReset;
  if (lastReset != 0 && seenReset < static_cast<double>(lastReset)) answer["resetAt"] = lastReset;
  return json(200, answer);
}

std::string Site::topJson(const std::shared_ptr<const std::vector<LeaderEntry>>& top) {
  std::lock_guard lock(topTextMutex_);
  if (top != topTextFor_) {
    auto entries = nlohmann::json::array();
    for (const auto& entry : *top) {
      entries.push_back({{"username", entry.name},
                         {"displayName", entry.displayName},
                         {"avatarUrl", entry.avatarUrl},
                         {"total", entry.score}});
    }
    topText_ = entries.dump();
    topTextFor_ = top;
  }
  return topText_;
}

HttpResponse Site::readLeaderboard(const HttpRequest& request) {
  HttpResponse refusal;
  auto owner = authenticate(request, refusal);
  if (!owner) return refusal;
  std::string body = "{\"top\":" + topJson(store_.top(kTopSize)) +
                     ",\"rang\":" + std::to_string(store_.position(*owner)) + "}";
  return {200, "application/json; charset=utf-8", std::move(body), {}, {}};
}

HttpResponse Site::signOut(const HttpRequest& request) {
  HttpResponse refusal;
  if (!authenticate(request, refusal)) return refusal;
  std::string header = request.header("Authorization");
  store_.revokeToken(tokenHash(header.substr(std::string_view("Bearer ").size())));
  return {204, "", "", {}, {}};
}

HttpResponse Site::profile(const std::string& name) {
  if (name.empty() || name.find('@') != std::string::npos) return pageNotFound();
  auto account = store_.findAccount(name);
  if (!account) return pageNotFound();
  return profilePage(*account, store_.position(account->id));
}

HttpResponse Site::home() {
  // The same top as the game's leaderboard, so that both share the cached one.
  auto top = store_.top(kTopSize);
  size_t shown = std::min<size_t>(top->size(), kHomeTopSize);
  return homePage({top->data(), shown}, store_.accountCount());
}

std::string Site::clientAddress(const HttpRequest& request) const {
  if (config_.behindProxy && isLoopback(request.remoteAddress)) {
    std::string named = request.header("X-Real-IP");
    if (!named.empty()) return named;
  }
  return request.remoteAddress;
}

HttpResponse Site::health() {
  if (!store_.reachable()) {
    return textError(503, "Base de données injoignable : réessaie dans un instant.");
  }
  return json(200, {{"ok", true}});
}

HttpResponse Site::signUp(const HttpRequest& request) {
  SignUpForm form{std::string(trimSpaces(formField(request.body, "pseudo"))),
                  std::string(trimSpaces(formField(request.body, "email"))),
                  std::string(trimSpaces(formField(request.body, "nom")))};
  std::string password = formField(request.body, "mdp");
  auto refuse = [&](int status, std::string_view text) {
    auto page = signUpPage(form, text);
    page.status = status;
    return page;
  };
  if (auto problem = checkName(form.name)) return refuse(400, *problem);
  if (!form.email.empty()) {
    if (auto problem = checkEmail(form.email)) return refuse(400, *problem);
  }
  if (auto problem = checkDisplayName(form.displayName)) return refuse(400, *problem);
  if (auto problem = checkPassword(password)) return refuse(400, *problem);
  if (password != formField(request.body, "mdp2")) {
    return refuse(400, "Les deux mots de passe ne sont pas les mêmes.");
  }
  if (!signUps_->take(clientAddress(request), config_.clock())) {
    return refuse(429, "Trop d’inscriptions depuis cette adresse : réessaie dans une heure.");
  }
  auto created = store_.createAccount(
      {form.name, form.email, form.displayName, "", hashPassword(password)}, config_.clock());
  if (created == CreateResult::kNameTaken) return refuse(409, "Ce pseudo est déjà pris.");
  if (created == CreateResult::kEmailTaken)
    return refuse(409, "Cette adresse e-mail a déjà un compte.");
  return signUpDonePage(form.name);
}

}  // namespace olvane::site

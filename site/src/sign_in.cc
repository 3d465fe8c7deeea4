/*
 * Exchanges a name or e-mail address and a password for a bearer token, and resolves that token on
 * later calls. Login passes the throttle first, then the account lookup and the password check,
 * and reports the outcome back to the throttle. The store sees a token only through tokenHash, so
 * creating, checking and revoking one all meet on that same hash.
 */
#include "site/src/sign_in.h"

#include <optional>
#include <string>
#include <string_view>

#include "site/src/account_rows.h"
#include "site/src/answers.h"
#include "site/src/json_body.h"
#include "site/src/name_key.h"
#include "site/src/names.h"
#include "site/src/secrets.h"

namespace olvane::site {

namespace {

constexpr std::string_view kBearer = "Bearer ";

// The token of the request's Authorization header; nothing when it holds none.
std::optional<std::string> bearerToken(const HttpRequest& request) {
  std::string header = request.header("Authorization");
  // A header holding just the prefix is refused too, so a returned token is never empty: "Bearer
  // x" has 8 characters against the prefix's 7 and yields "x". The prefix is compared case by
  // case.
  if (header.size() <= kBearer.size() || header.compare(0, kBearer.size(), kBearer) != 0) {
    return std::nullopt;
  }
  return header.substr(kBearer.size());
}

}  // namespace

Result<std::string> bearerTokenHash(const HttpRequest& request) {
  auto token = bearerToken(request);
  if (!token) return Failure{"Jeton manquant : connecte-toi."};
  return tokenHash(*token);
}

Result<int64_t> authenticate(SiteContext& site, const HttpRequest& request) {
  auto hash = bearerTokenHash(request);
  if (!hash) return Failure{hash.error()};
  auto owner = site.store.tokenOwner(*hash, site.config.clock());
  if (!owner) return Failure{kUnknownSession};
  return *owner;
}

HttpResponse login(SiteContext& site, const HttpRequest& request) {
  auto body = objectBody(request);
  if (!body) return textError(400, body.error());
  auto username = body->find("username");
  auto password = body->find("password");
  if (username == body->end() || password == body->end() || !username->is_string() ||
      !password->is_string()) {
    return textError(400, "Champs attendus : username et password, en texte.");
  }
  std::string identifier(trimSpaces(username->get_ref<const std::string&>()));
  const auto& secret = password->get_ref<const std::string&>();
  int64_t now = site.config.clock();
  bool byEmail = meansEmail(identifier);
  // Every spelling that finds the account counts against the same attempts.
  std::string throttleKey = byEmail ? lowerAscii(identifier) : nameKey(identifier);
  // Asked before any password work, so a refused attempt costs no Argon2id run.
  if (!site.signIns.admit(throttleKey, site.clientAddress(request), now)) {
    auto response = textError(429, "Trop de tentatives de connexion : réessaie plus tard.");
    response.headers.emplace_back("Retry-After", "60");
    return response;
  }
  // Stays empty for an unknown name, unreadable text or an over-long password; all of these end in
  // the same 401 as a wrong password.
  std::optional<Account> account;
  // A NUL or broken UTF-8 names nobody: no store is asked, as each would read it
  // its own way.
  if (!identifier.empty() && isPlainText(identifier) && secret.size() <= kMaxPasswordBytes)
    account = site.store.findAccount(identifier);
  bool good = false;
  if (account) {
    good = verifyPassword(account->passwordHash, secret);
  } else {
    verifyAgainstNothing(secret);
  }
  if (!good) {
    site.signIns.failed(throttleKey, now);
    return textError(401, "Identifiant ou mot de passe incorrect.");
  }
  site.signIns.succeeded(throttleKey);
  std::string token = newToken();
  // The store gets the hash and an absolute expiry in milliseconds; the token itself leaves only
  // in the answer below.
  site.store.addToken(account->id, tokenHash(token), now + site.config.tokenLifetimeMs);
  return jsonAnswer(200, {{"token", token},
                          {"username", account->name},
                          {"displayName", account->displayName},
                          {"total", account->total}});
}

HttpResponse signOut(SiteContext& site, const HttpRequest& request) {
  auto owner = authenticate(site, request);
  if (!owner) return textError(401, owner.error());
  // authenticate succeeded on this same request, so the header is known to hold a token here.
  site.store.revokeToken(tokenHash(*bearerToken(request)));
  return {204, "", "", {}, {}};
}

}  // namespace olvane::site

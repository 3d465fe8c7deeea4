/*
 * Builds each page as one HTML string held in memory. A page function assembles its own markup,
 * then hands it to one shared wrapper, which adds the document frame, the navigation and the
 * response headers. The stylesheet is the exception: it is answered directly, and the pages reach
 * it through the link to /site.css. Nothing here reads the store or keeps state between calls, so
 * the caller fetches accounts, ranks and counts first and passes them in.
 */
#include "site/src/pages.h"

#include "site/src/text.h"

namespace olvane::site {

namespace {

// The game's colours and type (its theme), for pages that look like it.
constexpr std::string_view kStyle = R"css(:root {
  --bg: #09090a; --panel: #111112; --line: #1e1e20; --line2: #2b2b2e;
  --lime: #c6f24e; --pink: #ff4fd8; --gold: #ffd450; --txt: #ededeb; --dim: #7c7c84;
  --body: "Segoe UI", system-ui, sans-serif;
  --mono: ui-monospace, "Cascadia Mono", Consolas, "DejaVu Sans Mono", monospace;
}
* { box-sizing: border-box; }
body { margin: 0; background: var(--bg); color: var(--txt); font: 15px/1.45 var(--body); }
main { max-width: 760px; margin: 0 auto; padding: 28px 20px 60px; }
header { display: flex; align-items: baseline; justify-content: space-between; gap: 12px;
  border-bottom: 1px solid var(--line); padding-bottom: 14px; margin-bottom: 22px; }
.marque { font: 800 22px var(--body); letter-spacing: 0.08em; color: var(--lime);
  text-decoration: none; }
nav a, .lien { font: 700 11px var(--mono); letter-spacing: 0.14em; color: var(--dim);
  text-decoration: none; text-transform: uppercase; }
nav a:hover, .lien:hover { color: var(--lime); }
h1 { font: 800 28px var(--body); margin: 0 0 6px; overflow-wrap: anywhere; }
h2 { font: 700 11px var(--mono); letter-spacing: 0.14em; color: var(--dim);
  text-transform: uppercase; margin: 28px 0 10px; }
.sous { color: var(--dim); font: 13px var(--mono); overflow-wrap: anywhere; }
.carte { background: var(--panel); border: 1px solid var(--line); border-radius: 10px;
  padding: 20px; display: flex; gap: 18px; align-items: center; }
.avatar { width: 72px; height: 72px; border-radius: 50%; object-fit: cover;
  background: #1a1a1d; border: 1px solid var(--line2); flex: none; }
.chiffres { display: grid; grid-template-columns: repeat(auto-fit, minmax(150px, 1fr));
  gap: 10px; margin-top: 14px; }
.chiffre { background: var(--panel); border: 1px solid var(--line); border-radius: 8px;
  padding: 12px 14px; }
.chiffre b { display: block; font: 700 20px var(--mono); color: var(--lime);
  overflow-wrap: anywhere; }
.chiffre span { font: 10px var(--mono); letter-spacing: 0.1em; color: var(--dim);
  text-transform: uppercase; }
ol { list-style: none; margin: 0; padding: 0; }
li a { display: grid; grid-template-columns: 34px 1fr auto; gap: 11px; align-items: center;
  padding: 9px 10px; border-bottom: 1px solid var(--line); color: var(--txt);
  text-decoration: none; }
li a:hover { background: #ffffff0a; }
li a:hover .voir { color: var(--lime); }
.rang { font: 700 10px var(--mono); color: var(--dim); text-align: right; }
.nom { overflow-wrap: anywhere; }
.nom small { display: block; color: var(--dim); font: 11px var(--mono); }
.voir { font: 10px var(--mono); letter-spacing: 0.1em; color: #4b4b52; }
form { display: grid; gap: 12px; max-width: 420px; }
label { display: grid; gap: 5px; font: 700 11px var(--mono); letter-spacing: 0.1em;
  color: var(--dim); text-transform: uppercase; }
input { background: #0d0d0e; border: 1px solid var(--line2); color: var(--txt);
  padding: 10px 12px; font: 13px var(--mono); min-height: 42px; border-radius: 0; }
input:focus { outline: none; border-color: var(--lime); }
button { background: var(--lime); color: var(--bg); border: 0; min-height: 44px;
  font: 800 12px var(--mono); letter-spacing: 0.14em; cursor: pointer; }
.erreur { border: 1px solid var(--pink); color: var(--pink); padding: 10px 12px;
  font: 13px var(--mono); }
.note { color: var(--dim); font-size: 13px; }
)css";

// Scripts, frames and foreign resources are off; pictures may come from elsewhere.
constexpr std::string_view kPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self' https: http:; form-action 'self'; "
    "base-uri 'none'; frame-ancestors 'none'";

// Wraps a page's markup in the common frame. The title is escaped here, so callers pass it raw,
// while `content` goes in exactly as given: whoever builds it must already have escaped the values
// inside.
HttpResponse page(int status, std::string_view title, const std::string& content) {
  std::string html =
      "<!doctype html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      escapeHtml(title) +
      " · Olvane</title>\n"
      "<link rel=\"stylesheet\" href=\"/site.css\">\n</head>\n<body>\n<main>\n"
      "<header><a class=\"marque\" href=\"/\">OLVANE</a>"
      "<nav><a href=\"/\">Classement</a> · <a href=\"/inscription\">Créer un compte</a></nav>"
      "</header>\n" +
      content + "</main>\n</body>\n</html>\n";
  HttpResponse response{status, "text/html; charset=utf-8", std::move(html), {}, {}};
  // The policy allows styles from this site only, and neither an inline style attribute nor a
  // style block counts as one. New styling therefore belongs in the stylesheet; written into the
  // markup, the browser would ignore it.
  response.headers.emplace_back("Content-Security-Policy", std::string(kPolicy));
  // Keeps the browser to the declared content type instead of guessing another from the body.
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  // Avatars may be fetched from other hosts and links may lead away; with this header the browser
  // does not tell them which page was being viewed.
  response.headers.emplace_back("Referrer-Policy", "no-referrer");
  return response;
}

std::string avatarTag(std::string_view address, std::string_view cls) {
  // A refused or empty address gives an empty span with the same class, so the stylesheet still
  // draws a circle of the same size and the card keeps its layout.
  if (!isPictureAddress(address)) {
    return "<span class=\"" + std::string(cls) + "\"></span>";
  }
  // The address check looks at the beginning only, so the rest may still hold a quote or an
  // ampersand and has to be escaped for the attribute.
  return "<img class=\"" + std::string(cls) + "\" src=\"" + escapeHtml(address) + "\" alt=\"\">";
}

// The display name is optional; the account name stands in when it is empty. The result is raw
// text, to be escaped by whoever puts it in markup.
std::string shownName(const std::string& displayName, const std::string& name) {
  return displayName.empty() ? name : displayName;
}

// Only `value` is escaped. The label, name, type and `extra` go into the markup verbatim, `extra`
// as ready-made attributes, so they must be fixed text from the code and never user input.
std::string field(std::string_view label, std::string_view name, std::string_view type,
                  std::string_view value, std::string_view extra) {
  return "<label>" + std::string(label) + "<input name=\"" + std::string(name) + "\" type=\"" +
         std::string(type) + "\" value=\"" + escapeHtml(value) + "\" " + std::string(extra) +
         "></label>\n";
}

}  // namespace

bool isPictureAddress(std::string_view address) {
  return address.starts_with("https://") || address.starts_with("http://") ||
         address.starts_with("/api/files/");
}

// Expects `best` already sorted, best first, since ranks are simply counted from the order of the
// entries. The span is only read during the call; what the page needs is copied into its string.
HttpResponse homePage(std::span<const LeaderEntry> best, int64_t accounts, bool gameServed) {
  std::string content = "<h1>Classement</h1>\n<p class=\"sous\">" +
                        formatOlvane(static_cast<double>(accounts)) +
                        (accounts < 2 ? " compte" : " comptes") +
                        " · l’olvane gagnée depuis le début de la saison</p>\n";
  if (gameServed) {
    content +=
        "<p><a class=\"lien\" href=\"/jouer/\">Jouer dans ton navigateur</a> "
        "<span class=\"note\">· sur ordinateur ou sur téléphone</span></p>\n";
  }
  if (best.empty()) {
    content += "<p class=\"note\">Personne dans le classement pour le moment.</p>\n";
  } else {
    content += "<ol>\n";
    int position = 0;
    for (const auto& entry : best) {
      ++position;
      // Pads to two digits so that ranks line up: 9 becomes "09", 10 stays "10". Equal scores
      // still get successive ranks.
      std::string number = (position < 10 ? "0" : "") + std::to_string(position);
      // The link uses the account name, which profiles are looked up by, and not the display name.
      // It is encoded for the address first, then escaped for the attribute.
      content += "<li><a href=\"/" + escapeHtml(percentEncode(entry.name)) +
                 "\"><span class=\"rang\">" + number + "</span><span class=\"nom\">" +
                 escapeHtml(shownName(entry.displayName, entry.name)) + "<small>" +
                 formatOlvane(entry.score) + " d’olvane · olvane/" + escapeHtml(entry.name) +
                 "</small></span><span class=\"voir\">VOIR</span></a></li>\n";
    }
    content += "</ol>\n";
  }
  return page(200, "Classement", content);
}

HttpResponse profilePage(const Account& account, int64_t position) {
  std::string title = shownName(account.displayName, account.name);
  std::string content = "<section class=\"carte\">" + avatarTag(account.avatarUrl, "avatar") +
                        "<div><h1>" + escapeHtml(title) + "</h1><p class=\"sous\">olvane/" +
                        escapeHtml(account.name) + "</p></div></section>\n";
  content += "<div class=\"chiffres\">";
  content += "<div class=\"chiffre\"><b>" + formatOlvane(account.total) +
             "</b><span>olvane depuis le début</span></div>";
  content += "<div class=\"chiffre\"><b>" + formatOlvane(account.score) +
             "</b><span>olvane cette saison</span></div>";
  // French ordinals: 1 gives "1er", any other position takes "e", as in "2e" or "21e".
  content += "<div class=\"chiffre\"><b>" + std::to_string(position) +
             (position == 1 ? "er" : "e") + "</b><span>place au classement</span></div>";
  content += "</div>\n";
  // The title is passed unescaped because the wrapper escapes it; doing it here too would show
  // entities such as &amp; in the browser tab.
  return page(200, title, content);
}

// Serves both the blank form and its return after a mistake: an empty `error` leaves out the
// message box, and the values in `form` refill the fields. The status is 200 in both cases.
HttpResponse signUpPage(const SignUpForm& form, std::string_view error) {
  std::string content =
      "<h1>Créer un compte</h1>\n<p class=\"sous\">Ton compte garde ton "
      "olvane et te place au classement. Connecte-toi ensuite dans le jeu avec "
      "ton pseudo ou ton e-mail.</p>\n";
  if (!error.empty()) content += "<p class=\"erreur\">" + escapeHtml(error) + "</p>\n";
  content += "<form method=\"post\" action=\"/inscription\">\n";
  // The required and maxlength attributes are applied by the browser alone, so whatever handles
  // the post cannot rely on them.
  content += field("Pseudo", "pseudo", "text", form.name, "required maxlength=\"32\"");
  content += field("E-mail (facultatif)", "email", "email", form.email, "maxlength=\"254\"");
  content += field("Nom affiché (facultatif)", "nom", "text", form.displayName, "maxlength=\"40\"");
  // Both password fields are given an empty value, so a password is never written back into the
  // page and must be typed again after a mistake.
  content += field("Mot de passe (8 caractères au moins)", "mdp", "password", "",
                   "required minlength=\"8\"");
  content += field("Mot de passe, encore", "mdp2", "password", "", "required minlength=\"8\"");
  content += "<button type=\"submit\">CRÉER MON COMPTE</button>\n</form>\n";
  return page(200, "Créer un compte", content);
}

// Answers 201, as an account was just created. The welcome shows `name` itself because that is
// what the player signs in with, and the profile link is built from it too.
HttpResponse signUpDonePage(const std::string& name) {
  std::string content = "<h1>Compte créé</h1>\n<p>Bienvenue, " + escapeHtml(name) +
                        " ! Connecte-toi dans le jeu avec ce pseudo et ton mot de passe.</p>\n"
                        "<p><a class=\"lien\" href=\"/" +
                        escapeHtml(percentEncode(name)) + "\">Voir mon profil</a></p>\n";
  auto response = page(201, "Compte créé", content);
  return response;
}

// The profile route gives this same answer for a name it refuses and for one that has no account,
// so the two look alike to the visitor.
HttpResponse pageNotFound() {
  return page(404, "Page introuvable",
              "<h1>Page introuvable</h1>\n<p class=\"note\">Aucun joueur ni page à cette "
              "adresse.</p>\n<p><a class=\"lien\" href=\"/\">Retour au classement</a></p>\n");
}

HttpResponse stylesheet() {
  HttpResponse response{200, "text/css; charset=utf-8", std::string(kStyle), {}, {}};
  // Browsers and shared caches may reuse the stylesheet for an hour, so markup that depends on a
  // new rule can be shown with the old styles for that long.
  response.headers.emplace_back("Cache-Control", "public, max-age=3600");
  return response;
}

}  // namespace olvane::site

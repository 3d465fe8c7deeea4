#include "site/src/sign_up.h"

#include <string>

#include "site/src/names.h"
#include "site/src/pages.h"
#include "site/src/secrets.h"
#include "site/src/text.h"

namespace olvane::site {

HttpResponse signUp(SiteContext& site, const HttpRequest& request) {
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
  if (!site.signUps->take(site.clientAddress(request), site.config.clock())) {
    return refuse(429, "Trop d’inscriptions depuis cette adresse : réessaie dans une heure.");
  }
  auto created = site.store.createAccount(
      {form.name, form.email, form.displayName, "", hashPassword(password)}, site.config.clock());
  if (created == CreateResult::kNameTaken) return refuse(409, "Ce pseudo est déjà pris.");
  if (created == CreateResult::kEmailTaken)
    return refuse(409, "Cette adresse e-mail a déjà un compte.");
  return signUpDonePage(form.name);
}

}  // namespace olvane::site

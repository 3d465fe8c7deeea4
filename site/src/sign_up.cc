/*
 * Turns the posted sign-up form into an account. The fields are trimmed and checked, the address's
 * allowance is taken, and the store is then asked to create the account with a hashed password.
 * Each refusal goes through one helper that shows the form again with its own status.
 */
#include "site/src/sign_up.h"

#include <string>
#include <string_view>

#include "site/src/name_key.h"
#include "site/src/names.h"
#include "site/src/pages.h"
#include "site/src/secrets.h"
#include "site/src/text.h"

namespace olvane::site {

namespace {

// The first reason to refuse the form's fields, in the order the page shows them.
Result<Done> checkFields(const SignUpForm& form, const std::string& password,
                         std::string_view repeated) {
  if (auto name = checkName(form.name); !name) return name;
  // The e-mail address is optional: an empty one skips its check.
  if (!form.email.empty()) {
    if (auto email = checkEmail(form.email); !email) return email;
  }
  if (auto shown = checkDisplayName(form.displayName); !shown) return shown;
  if (auto secret = checkPassword(password); !secret) return secret;
  if (password != repeated) return Failure{"Les deux mots de passe ne sont pas les mêmes."};
  return Done{};
}

}  // namespace

HttpResponse signUp(SiteContext& site, const HttpRequest& request) {
  // Kept composed, so that the same name typed on any keyboard finds it again.
  SignUpForm form{composedName(trimSpaces(formField(request.body, "pseudo"))),
                  std::string(trimSpaces(formField(request.body, "email"))),
                  std::string(trimSpaces(formField(request.body, "nom")))};
  std::string password = formField(request.body, "mdp");
  auto refuse = [&](int status, std::string_view text) {
    auto page = signUpPage(form, text);
    page.status = status;
    return page;
  };
  if (auto fields = checkFields(form, password, formField(request.body, "mdp2")); !fields) {
    return refuse(400, fields.error());
  }
  // Taken after the field checks, so a mistyped form does not use up the address's allowance, and
  // before hashing, so a refused sign-up costs no Argon2id run.
  if (!site.signUps->take(site.clientAddress(request), site.config.clock())) {
    return refuse(429, "Trop d’inscriptions depuis cette adresse : réessaie dans une heure.");
  }
  auto created = site.store.createAccount(
      {form.name, form.email, form.displayName, "", hashPassword(password)}, site.config.clock());
  // Whether a name or address is taken is learned from the creation itself, so these refusals have
  // already used one of the address's sign-ups.
  if (created == CreateResult::kNameTaken) {
    return refuse(409, "Ce pseudo, ou un pseudo qui lui ressemble, est déjà pris.");
  }
  if (created == CreateResult::kEmailTaken)
    return refuse(409, "Cette adresse e-mail a déjà un compte.");
  return signUpDonePage(form.name);
}

}  // namespace olvane::site

// The pages for people, rendered on the server in French without any script: the
// home page with the best players, profiles, sign-up. Every value from an account
// is escaped before it reaches the markup.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "site/src/http.h"
#include "site/src/store.h"

namespace olvane::site {

struct SignUpForm {
  std::string name;
  std::string email;
  std::string displayName;
};

// `gameServed`: the site serves the game at /jouer/, which the page links to.
HttpResponse homePage(std::span<const LeaderEntry> best, int64_t accounts, bool gameServed);
HttpResponse profilePage(const Account& account, int64_t position);
HttpResponse signUpPage(const SignUpForm& form, std::string_view error);
HttpResponse signUpDonePage(const std::string& name);
HttpResponse pageNotFound();
HttpResponse stylesheet();

// An avatar address worth showing: absolute http(s), or a path under /api/files/.
bool isPictureAddress(std::string_view address);

}  // namespace olvane::site

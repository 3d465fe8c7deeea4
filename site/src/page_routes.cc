#include "site/src/page_routes.h"

#include <algorithm>
#include <cstddef>

#include "site/src/account_rows.h"
#include "site/src/answers.h"
#include "site/src/leaderboard_route.h"
#include "site/src/names.h"
#include "site/src/pages.h"

namespace olvane::site {

namespace {

// Best players on the home page.
constexpr size_t kHomeTopSize = 20;

}  // namespace

HttpResponse health(SiteContext& site) {
  if (!site.store.reachable()) {
    return textError(503, "Base de données injoignable : réessaie dans un instant.");
  }
  return jsonAnswer(200, {{"ok", true}});
}

HttpResponse home(SiteContext& site) {
  // The same top as the game's leaderboard, so that both share the cached one.
  auto top = site.store.top(kTopSize);
  size_t shown = std::min<size_t>(top->size(), kHomeTopSize);
  return homePage({top->data(), shown}, site.store.accountCount(), !site.config.gameDir.empty());
}

HttpResponse profile(SiteContext& site, const std::string& name) {
  // A NUL or broken UTF-8 names nobody, on every store.
  if (name.empty() || meansEmail(name) || !isPlainText(name)) {
    return pageNotFound();
  }
  auto account = site.store.findAccount(name);
  if (!account) return pageNotFound();
  return profilePage(*account, site.store.position(account->id));
}

}  // namespace olvane::site

#include "release_settings.h"

namespace olvane::update {

std::string releasePublicKey() { return OLVANE_RELEASE_PUBLIC_KEY; }

std::vector<std::string> updateEndpoints() {
  std::string site = OLVANE_SITE_URL;
  if (site.empty()) return {};
  return {site + "/telechargements/maj.json"};
}

}  // namespace olvane::update

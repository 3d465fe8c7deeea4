/*
 * Gives the updater the key compiled into the build and, from the configured site, a list holding
 * one manifest address or none.
 */
#include "release_settings.h"

namespace olvane::update {

std::string releasePublicKey() { return OLVANE_RELEASE_PUBLIC_KEY; }

std::vector<std::string> updateEndpoints() { return endpointsOf(OLVANE_SITE_URL); }

std::vector<std::string> endpointsOf(const std::string& site) {
  if (site.empty()) return {};
  return {site + "/telechargements/maj.json"};
}

}  // namespace olvane::update

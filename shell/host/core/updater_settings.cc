#include "updater_settings.h"

#include <string>

#include "shell/update/release_settings.h"
#include "shell/version.h"

namespace olvane::host {

update::UpdaterSettings updaterSettings(const Launch& launch, const Environment& environment) {
  update::UpdaterSettings settings;
  settings.endpoints = update::updateEndpoints();
  settings.publicKey = update::releasePublicKey();
  settings.currentVersion = std::string(config::kVersion);
  if (launch.automation) {
    if (const char* site = environment(kTestSiteVariable)) {
      settings.endpoints = update::endpointsOf(site);
    }
    if (const char* key = environment(kTestKeyVariable)) settings.publicKey = key;
    if (const char* authority = environment(kTestAuthorityVariable)) {
      settings.https.testAuthorityFile = authority;
    }
    if (const char* version = environment(kTestVersionVariable)) settings.currentVersion = version;
  }
  settings.https.userAgent = update::userAgent(settings.currentVersion);
  return settings;
}

}  // namespace olvane::host

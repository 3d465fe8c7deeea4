/*
 * Fills the settings from the build's values, then, under automation only, lets each environment
 * variable that is set replace its own value and leave the others alone.
 */
#include "updater_settings.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "shell/update/release_settings.h"
#include "shell/version.h"

namespace olvane::host {
namespace {

std::optional<long> positiveWholeNumber(const char* text) {
  // A string_view must not be built from null, and an unset variable arrives as null.
  if (!text) return std::nullopt;
  std::string_view digits(text);
  long value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Parsing stops at the first character that is no digit, so the end is compared to refuse "12x";
  // "0", "-5" and numbers too large for a long are refused as well.
  if (error != std::errc() || end != digits.data() + digits.size() || value <= 0)
    return std::nullopt;
  return value;
}

}  // namespace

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
    // An unusable value leaves the default limit in place; "1500" gives one and a half seconds.
    if (auto limit = positiveWholeNumber(environment(kTestStallLimitVariable))) {
      settings.https.stallLimit = std::chrono::milliseconds(*limit);
    }
  }
  // Comes last so that the user agent carries a version replaced above.
  settings.https.userAgent = update::userAgent(settings.currentVersion);
  return settings;
}

}  // namespace olvane::host

/*
 * Checks where the updater's settings come from. A command line goes through parseLaunch, and
 * updaterSettings combines the result with a variable lookup passed in as a function, so the tests
 * need not touch the real environment. Without the exact --automation flag the build's values
 * hold; with it, each variable that is set replaces its setting.
 */
#include "shell/host/core/updater_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/config.h"
#include "shell/update/release_settings.h"
#include "shell/version.h"

namespace olvane::host {
namespace {

const std::map<std::string, std::string> kTestEnvironment = {
    {"OLVANE_TEST_SITE_URL", "https://127.0.0.1:4443"},
    {"OLVANE_TEST_RELEASE_PUBLIC_KEY", "dGVzdCBrZXk="},
    {"OLVANE_TEST_AUTHORITY", "/tmp/test/ca.pem"},
    {"OLVANE_TEST_VERSION", "0.4.0"},
    {"OLVANE_TEST_STALL_LIMIT_MS", "1500"},
};

// Returns null for an unset name, as getenv does; the other pointers stay valid because the map is
// constant and lives as long as the program.
const char* lookUp(const char* name) {
  auto found = kTestEnvironment.find(name);
  return found == kTestEnvironment.end() ? nullptr : found->second.c_str();
}

Launch launchWith(std::vector<const char*> args) {
  // The program name goes first, since parseLaunch is given an argument list shaped like main's.
  args.insert(args.begin(), "olvane");
  return parseLaunch(int(args.size()), args.data());
}

TEST(UpdaterSettings, APlayersRunKeepsTheBuildsSettingsWhateverTheEnvironmentSays) {
  // The last run shows that a flag merely beginning with "--automation" does not count.
  const std::vector<std::vector<const char*>> players = {
      {}, {"--self-check"}, {"--test-run", "--automationx"}};
  for (const auto& args : players) {
    auto settings = updaterSettings(launchWith(args), lookUp);
    EXPECT_EQ(settings.endpoints, update::updateEndpoints());
    EXPECT_EQ(settings.publicKey, update::releasePublicKey());
    EXPECT_EQ(settings.https.testAuthorityFile, "");
    EXPECT_EQ(settings.currentVersion, config::kVersion);
    EXPECT_EQ(settings.https.userAgent, "olvane-updater/" + std::string(config::kVersion));
    EXPECT_EQ(settings.https.stallLimit, update::kStallLimit);
  }
}

TEST(UpdaterSettings, ARunUnderAutomationTakesTheTestSiteKeyAuthorityVersionAndStallLimit) {
  auto settings = updaterSettings(launchWith({"--automation"}), lookUp);
  // The site address gets the manifest's path appended and becomes the sole endpoint, so the
  // build's own are not tried as well.
  EXPECT_EQ(settings.endpoints,
            std::vector<std::string>{"https://127.0.0.1:4443/telechargements/maj.json"});
  EXPECT_EQ(settings.publicKey, "dGVzdCBrZXk=");
  EXPECT_EQ(settings.https.testAuthorityFile, "/tmp/test/ca.pem");
  EXPECT_EQ(settings.currentVersion, "0.4.0");
  // The user agent follows the replaced version, not the build's.
  EXPECT_EQ(settings.https.userAgent, "olvane-updater/0.4.0");
  EXPECT_EQ(settings.https.stallLimit, std::chrono::milliseconds(1500));

  // Without the variables, automation changes nothing.
  auto plain = updaterSettings(launchWith({"--automation"}), [](const char*) { return nullptr; });
  EXPECT_EQ(plain.endpoints, update::updateEndpoints());
  EXPECT_EQ(plain.publicKey, update::releasePublicKey());
  EXPECT_EQ(plain.currentVersion, config::kVersion);
  EXPECT_EQ(plain.https.stallLimit, update::kStallLimit);
}

}  // namespace
}  // namespace olvane::host

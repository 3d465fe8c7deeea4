// The whole path of an update on Linux: a release signed with minisign and
// served over HTTPS is found, downloaded, verified and put in place.
#include "shell/update/updater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <new>
#include <stdexcept>

#include "scratch.h"
#include "shell/update/minisign.h"
#include "tls_server.h"
#include "zip_writer.h"

namespace olvane::update {
namespace {

using testing::base64;
using testing::readFile;
using testing::run;
using testing::Scratch;
using testing::writeFile;

const std::string kOldProgram = "#!/bin/sh\necho 0.4.1\n";
const std::string kNewProgram = "#!/bin/sh\necho 0.5.0\n";

// The certificate authority, the release key and the folder that holds them are made once for the
// suite. Each test gets its own server, installed program and event list. A test publishes a
// release on its server, then runs the check and the installation against it through update(), and
// compares the program file with what it expects.
class Updating : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    release_ = new Scratch();
    // Must exist before the first test object is built, because the server_ member is constructed
    // from it.
    authority_ = new testing::TestAuthority(testing::makeTestAuthority(release_->path()));
    run("minisign -G -W -p " + at("release.pub") + " -s " + at("release.key"));
  }
  static void TearDownTestSuite() {
    delete authority_;
    delete release_;
  }
  static std::string at(const std::string& name) { return (*release_ / name).string(); }

  void SetUp() override {
    // Each test starts from the old program in a folder of its own, so an installation in one test
    // cannot show in another.
    writeFile(program_, kOldProgram);
    chmod(program_.c_str(), 0755);
  }

  // Publishes `package` as release 0.5.0 with a signature made for `signedBytes`.
  void publish(const std::string& package, const std::string& signedBytes) {
    // The signature is made over this file, while the server hands out `package`. Passing two
    // different values publishes a release whose package does not match its signature.
    writeFile(at("signed.bin"), signedBytes);
    run("minisign -S -s " + at("release.key") + " -m " + at("signed.bin") + " -x " +
        at("signed.sig") + " -t 'version:0.5.0'");
    // Built for each test, since the package address contains the port this test's server was
    // given.
    nlohmann::json manifest = {{"version", "0.5.0"},
                               {"notes", "Des duels plus vifs."},
                               {"platforms",
                                {{"linux-x86_64-zip",
                                  {{"url", server_.url("/olvane-0.5.0.zip")},
                                   {"signature", base64(readFile(at("signed.sig")))}}}}}};
    server_.answer("/telechargements/maj.json", {200, "OK", manifest.dump()});
    server_.answer("/olvane-0.5.0.zip", {200, "OK", package});
  }

  // Returns the archive's bytes, not its path: package.zip is overwritten by the next call, and a
  // test may need two archives at once.
  std::string zipHolding(const std::string& program) {
    testing::writeZip(*release_ / "package.zip", {{"olvane", program}});
    return readFile(*release_ / "package.zip");
  }

  UpdaterSettings settings() {
    // The running version is 0.4.1, so the published 0.5.0 counts as newer. The authority's
    // certificate is passed along because the test server's own certificate is signed by it.
    return {{server_.url("/telechargements/maj.json")},
            base64(readFile(at("release.pub"))),
            "0.4.1",
            {userAgent("0.4.1"), authority_->authority.string(), kMaxPackageBytes}};
  }

  // Checks, then installs what the check found.
  Result<Done> update() {
    // Two things can go wrong here: the check itself fails, or it succeeds and finds no release.
    // Both get the "check: " prefix, so a test that expects an exact installation error cannot
    // pass on a failed check.
    auto found = checkForUpdate(settings());
    if (!found) return Failure{"check: " + found.error()};
    if (!*found) return Failure{"check: nothing found"};
    return downloadAndInstall(
        **found, settings(), [&](const ProgressEvent& event) { events_.push_back(event.record()); },
        program_,
        [&](const std::filesystem::path&) -> Result<Done> {
          // The flag decides the outcome of the self-check; the installed program is not started.
          if (!selfCheckPasses_) return Failure{"exited with code 1"};
          return Done{};
        });
  }

  static Scratch* release_;
  static testing::TestAuthority* authority_;
  // Members are built in the order they are declared, so program_ must stay below installed_,
  // whose path it uses.
  testing::TlsServer server_{*authority_};
  Scratch installed_;
  std::filesystem::path program_ = installed_ / "olvane";
  std::vector<nlohmann::json> events_;
  bool selfCheckPasses_ = true;
};

Scratch* Updating::release_ = nullptr;
testing::TestAuthority* Updating::authority_ = nullptr;

TEST_F(Updating, InstallsASignedReleaseInPlaceOfTheRunningProgram) {
  auto package = zipHolding(kNewProgram);
  publish(package, package);
  auto result = update();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(readFile(program_), kNewProgram);
  // The replaced program stays beside the new one under the ".previous" name.
  EXPECT_EQ(readFile(program_.string() + ".previous"), kOldProgram);
  // At least one event must lie between the first and the last. Stopping here also keeps front()
  // and back() off an empty list.
  ASSERT_GE(events_.size(), 3u);
  EXPECT_EQ(events_.front()["event"], "Started");
  EXPECT_EQ(events_.back()["event"], "Finished");
}

// The maker's release command, served as the account site serves its releases
// folder, reaches the running game.
TEST_F(Updating, InstallsAReleasePublishedWithTheReleaseCommand) {
  const std::string newProgram = "#!/bin/sh\necho Olvane 0.5.0\n";
  writeFile(at("built-olvane"), newProgram);
  chmod(at("built-olvane").c_str(), 0755);
  auto releases = *release_ / "releases";
  // The empty path makes the site address the bare origin, and the tool gets it and the key
  // through the environment. run() throws if the tool fails.
  run("OLVANE_SITE_URL=" + server_.url("") + " OLVANE_RELEASE_KEY=" + at("release.key") + " " +
      OLVANE_RELEASE_TOOL + " 0.5.0 " + releases.string() + " --program " + at("built-olvane") +
      " --notes 'Des duels plus vifs.'");
  // Every file the tool wrote is served under its own name. The check asks for maj.json in this
  // folder, so the tool must have written a manifest of that name; otherwise the server would
  // answer 404.
  for (const auto& file : std::filesystem::directory_iterator(releases))
    server_.answer("/telechargements/" + file.path().filename().string(),
                   {200, "OK", readFile(file.path())});

  auto found = checkForUpdate(settings());
  ASSERT_TRUE(found && *found) << (found ? "nothing found" : found.error());
  EXPECT_EQ(describe(**found)["body"], "Des duels plus vifs.");
  // No progress sink is given: an installation must also work without one.
  auto result =
      downloadAndInstall(**found, settings(), nullptr, program_,
                         [](const std::filesystem::path&) -> Result<Done> { return Done{}; });
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(readFile(program_), newProgram);
}

TEST_F(Updating, LeavesTheGameUntouchedWhenThePackageWasTamperedWith) {
  auto genuine = zipHolding(kNewProgram);
  // The served archive is well formed and holds a program under the right name. Only its bytes
  // differ from the signed ones, so the signature is what must stop it.
  publish(zipHolding("#!/bin/sh\necho pirate\n"), genuine);
  auto result = update();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kVerificationFailed);
  EXPECT_EQ(readFile(program_), kOldProgram);
  // No trace of a replacement may remain either.
  EXPECT_FALSE(std::filesystem::exists(program_.string() + ".previous"));
}

TEST_F(Updating, RollsBackAReleaseThatCannotStart) {
  auto package = zipHolding(kNewProgram);
  publish(package, package);
  selfCheckPasses_ = false;
  auto result = update();
  ASSERT_FALSE(result);
  // The caller sees the rollback as the error, not the "exited with code 1" that the self-check
  // returned.
  EXPECT_EQ(result.error(), kRolledBack);
  EXPECT_EQ(readFile(program_), kOldProgram);
}

TEST_F(Updating, RefusesASignedPackageThatIsNotAZipArchive) {
  std::string installer = "MZ a Windows installer";
  // The signature matches these very bytes, so verification passes and the refusal comes from the
  // format check.
  publish(installer, installer);
  auto result = update();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "invalid updater binary format");
  EXPECT_EQ(readFile(program_), kOldProgram);
}

// An operation runs on a thread of the game: whatever is thrown inside it,
// memory running out above all, must come back as its failure, not end the game.
TEST_F(Updating, TurnsWhatIsThrownInsideTheInstallationIntoItsFailure) {
  auto package = zipHolding(kNewProgram);
  publish(package, package);
  auto found = checkForUpdate(settings());
  ASSERT_TRUE(found && *found) << (found ? "nothing found" : found.error());
  // Both exceptions are thrown from the progress sink, in the middle of the installation. Running
  // out of memory has a fixed message; another exception keeps its own text.
  const std::vector<std::pair<ProgressSink, std::string>> throwing = {
      {[](const ProgressEvent&) { throw std::bad_alloc(); }, kOutOfMemory},
      {[](const ProgressEvent&) { throw std::runtime_error("the page is gone"); },
       "the page is gone"},
  };
  for (const auto& [sink, failure] : throwing) {
    auto result =
        downloadAndInstall(**found, settings(), sink, program_,
                           [](const std::filesystem::path&) -> Result<Done> { return Done{}; });
    ASSERT_FALSE(result) << failure;
    EXPECT_EQ(result.error(), failure);
    // Checked in each round, so the second also starts from the old program.
    EXPECT_EQ(readFile(program_), kOldProgram);
  }
}

TEST_F(Updating, DoesNothingWithoutAReleaseKeyOrAnAddress) {
  // Each half clears one field of fresh settings, so the other field is still filled in and cannot
  // be the cause of the refusal.
  auto withoutKey = settings();
  withoutKey.publicKey.clear();
  auto noKey = checkForUpdate(withoutKey);
  ASSERT_FALSE(noKey);
  EXPECT_EQ(noKey.error(), kNoReleaseKey);
  auto withoutAddress = settings();
  withoutAddress.endpoints.clear();
  auto noAddress = checkForUpdate(withoutAddress);
  ASSERT_FALSE(noAddress);
  EXPECT_EQ(noAddress.error(), kNoEndpoint);
  // Both refusals must come before anything is sent: the server has read no request.
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace olvane::update

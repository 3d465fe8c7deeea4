/*
 * Carries out the two steps of an update, looking for a release and installing it, each as a chain
 * of calls that stops at the first failure and passes its message on. Both public functions run an
 * internal one through failureOnException, which turns a thrown standard exception into the same
 * kind of Failure. No state is kept here between the steps: the FoundUpdate from the check carries
 * the address, signature and version that the install needs.
 */
#include "updater.h"

#include <exception>
#include <new>

#include "minisign.h"
#include "package_format.h"
#include "platform.h"

namespace olvane::update {

std::string userAgent(const std::string& version) { return "olvane-updater/" + version; }

namespace {

// Whatever an operation throws, memory running out above all, ends as its
// failure: it runs on a thread of the game, and an update is never worth the
// game itself.
template <typename Operation>
auto failureOnException(const Operation& operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to come first or this text
    // would never be used.
    return Failure{kOutOfMemory};
  } catch (const std::exception& exception) {
    return Failure{exception.what()};
  }
}

Result<std::optional<FoundUpdate>> check(const UpdaterSettings& settings) {
  // Settings are checked before anything is fetched, so a build without a key or an address fails
  // without using the network.
  if (settings.publicKey.empty()) return Failure{kNoReleaseKey};
  if (settings.endpoints.empty()) return Failure{kNoEndpoint};
  auto current = parseVersion(withoutVPrefix(settings.currentVersion));
  if (!current) return Failure{"the running version is not a semantic version: " + current.error()};
  auto body = fetchManifest(settings.endpoints, settings.https);
  if (!body) return Failure{body.error()};
  // A fetch can succeed without giving a manifest; that means no update, not a failure.
  if (!*body) return std::optional<FoundUpdate>();
  return findUpdate(**body, *current, platformKeys());
}

Result<Done> install(const FoundUpdate& update, const UpdaterSettings& settings,
                     const ProgressSink& progress, const std::filesystem::path& program,
                     const SelfCheck& selfCheck) {
  auto package = downloadPackage(update.package.url, settings.https, progress);
  if (!package) return Failure{package.error()};
  // The signature is checked on the downloaded bytes before their format is looked at or the
  // program unpacked, so this must stay ahead of both.
  auto verified =
      verifyPackage(*package, settings.publicKey, update.package.signature, update.version);
  if (!verified) return Failure{verified.error()};
  // A Windows installer is no use here; only a ZIP holding the program is.
  if (packageFormat(*package) != PackageFormat::kZip) return Failure{kInvalidPackageFormat};
  auto newProgram = programFromPackage(*package, settings.https.maxPackageBytes);
  if (!newProgram) return Failure{newProgram.error()};
  return replaceProgram(program, *newProgram, selfCheck);
}

}  // namespace

Result<std::optional<FoundUpdate>> checkForUpdate(const UpdaterSettings& settings) {
  return failureOnException([&] { return check(settings); });
}

Result<Done> downloadAndInstall(const FoundUpdate& update, const UpdaterSettings& settings,
                                const ProgressSink& progress, const std::filesystem::path& program,
                                const SelfCheck& selfCheck) {
  return failureOnException(
      [&] { return install(update, settings, progress, program, selfCheck); });
}

}  // namespace olvane::update

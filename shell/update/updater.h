// The updater as the host uses it: one call to look for a newer release, one to
// download, verify and install the release found. Neither throws: whatever goes
// wrong inside, memory running out included, comes back as its failure.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "https.h"
#include "linux_install.h"
#include "manifest.h"

namespace olvane::update {

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // https addresses of the manifest
  std::string publicKey;               // base64 of the release key's minisign file
  std::string currentVersion;
  HttpsSettings https;
};

inline constexpr const char* kNoReleaseKey =
    "this build carries no release key, so it does not update itself";
inline constexpr const char* kNoEndpoint =
    "this build knows no update address, so it does not update itself";
inline constexpr const char* kOutOfMemory = "the update ran out of memory";

// "olvane-updater/<version>".
std::string userAgent(const std::string& version);

// None when the running version is the newest for this platform.
Result<std::optional<FoundUpdate>> checkForUpdate(const UpdaterSettings& settings);

// Downloads the package into memory, verifies its signature against the release
// key and only then installs it in place of `program`.
Result<Done> downloadAndInstall(const FoundUpdate& update, const UpdaterSettings& settings,
                                const ProgressSink& progress, const std::filesystem::path& program,
                                const SelfCheck& selfCheck);

}  // namespace olvane::update

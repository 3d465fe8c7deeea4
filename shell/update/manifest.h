// The release manifest the account site serves, and the decision it leads to:
// nothing to do, or a newer release for this platform with its package address
// and signature. The manifest itself is not signed; the package signature is
// what protects the player (see minisign.h).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "version.h"

namespace olvane::update {

struct PackageEntry {
  std::string url;
  std::string signature;  // base64 of a minisign signature file
};

struct Manifest {
  Version version;
  std::optional<std::string> notes;
  std::optional<std::string> pubDate;  // canonical RFC 3339
  // Either the platform table or the one top-level package.
  std::optional<std::vector<std::pair<std::string, PackageEntry>>> platforms;
  std::optional<PackageEntry> package;
};

// A newer release than the running one, as kept between the check and the
// download.
struct FoundUpdate {
  std::string version;  // leading "v" removed
  std::string currentVersion;
  std::optional<std::string> date;
  std::optional<std::string> body;
  nlohmann::json rawJson;
  PackageEntry package;
};

// Reads the manifest's fields; the failure names the field and what is wrong.
Result<Manifest> readManifest(const nlohmann::json& manifest);

// Parses the response body, reads it and decides. None when the announced
// version is not newer than `current`; a failure when the manifest is unreadable
// or lists no package under any of `platformKeys`.
Result<std::optional<FoundUpdate>> findUpdate(std::string_view body, const Version& current,
                                              const std::vector<std::string>& platformKeys);

// What the page receives about a found update (the host adds its handle).
nlohmann::json describe(const FoundUpdate& update);

}  // namespace olvane::update

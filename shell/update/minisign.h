// Release signatures in the minisign format, checked against the release key
// built into the game. Only a package that passes `verifyPackage` is ever
// written where it runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace olvane::update {

inline constexpr std::string_view kSignatureNotBase64 =
    "The signature could not be decoded: it must be the contents of the signer's .sig file as "
    "a string, in base64";
inline constexpr std::string_view kOtherKey =
    "The signature was created with a different key than the one provided";
inline constexpr std::string_view kVerificationFailed = "The signature verification failed";
inline constexpr std::string_view kNoSignedVersion =
    "The signature does not name the version it was signed for";

// `publicKey` is the base64 of a minisign public-key file, `signature` the
// base64 of a minisign signature file; `announcedVersion` is the version the
// manifest offers. The trusted comment must name the version it was signed for
// in a "version:" item (tools/release.sh always writes one), and that version
// must be the announced one.
Result<Done> verifyPackage(std::span<const std::uint8_t> package, std::string_view publicKey,
                           std::string_view signature, std::string_view announcedVersion);

}  // namespace olvane::update

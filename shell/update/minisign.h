// Release signatures in the minisign format, checked against the release key
// built into the game. Only a package that passes `verifyPackage` is ever
// written where it runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "result.h"

namespace olvane::update {

inline constexpr std::string_view kSignatureNotBase64 =
    "The signature could not be decoded: it must be the contents of the signer's .sig file as "
    "a string, in base64";
inline constexpr std::string_view kOtherKey =
    "The signature was created with a different key than the one provided";
inline constexpr std::string_view kVerificationFailed = "The signature verification failed";

// `publicKey` is the base64 of a minisign public-key file, `signature` the
// base64 of a minisign signature file; `announcedVersion` is the version the
// manifest offers. When the trusted comment names the version it was signed
// for, that version must be the announced one.
Result<Done> verifyPackage(std::span<const std::uint8_t> package, std::string_view publicKey,
                           std::string_view signature, std::string_view announcedVersion);

}  // namespace olvane::update

/*
 * Checks that a package was signed with the release key and for the announced version.
 * verifyPackage decodes the key and the signature text, compares key identifiers, verifies both
 * signatures with libsodium, and only then reads the version from the trusted comment. That order
 * matters: until the second signature has been checked, the comment could hold anything. The
 * decoding helpers return nothing on malformed input, and verifyPackage turns that into a message.
 */
#include "minisign.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "version.h"

namespace olvane::update {
namespace {

constexpr std::size_t kKeyIdBytes = 8;
// Two algorithm letters, the key identifier, then the key: 2 + 8 + 32 = 42 bytes.
constexpr std::size_t kPublicKeyRecordBytes = 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t kSignatureRecordBytes = 2 + kKeyIdBytes + crypto_sign_BYTES;
constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";

struct PublicKey {
  std::array<std::uint8_t, kKeyIdBytes> keyId;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

struct Signature {
  bool prehashed = false;  // "ED": signed over the BLAKE2b-512 hash of the package
  std::array<std::uint8_t, kKeyIdBytes> keyId;
  std::array<std::uint8_t, crypto_sign_BYTES> signature;
  std::string trustedComment;
  std::array<std::uint8_t, crypto_sign_BYTES> globalSignature;
};

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
  // Four characters decode to at most three bytes, and the 3 added cover the division's remainder.
  // A 56-character key record gets 45 bytes of room and is cut to the 42 decoded.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Line breaks are skipped. Given an end pointer, libsodium reports success even when it stops at
  // a foreign character, so the end must be compared with the text's own.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), "\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

// An empty line in the middle counts, but a final line break adds none: "a\n\nb\n" gives "a", ""
// and "b". The views point into `text`, which must outlive them.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

std::string_view asText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<PublicKey> decodePublicKey(std::string_view base64) {
  auto file = fromBase64(base64);
  if (!file) return std::nullopt;
  auto fileLines = lines(asText(*file));
  if (fileLines.size() < 2) return std::nullopt;
  auto record = fromBase64(fileLines[1]);
  if (!record || record->size() != kPublicKeyRecordBytes || (*record)[0] != 'E' ||
      (*record)[1] != 'd')
    return std::nullopt;
  PublicKey key;
  std::copy_n(record->begin() + 2, kKeyIdBytes, key.keyId.begin());
  std::copy_n(record->begin() + 2 + kKeyIdBytes, key.key.size(), key.key.begin());
  return key;
}

std::optional<Signature> decodeSignature(std::string_view base64) {
  auto file = fromBase64(base64);
  if (!file) return std::nullopt;
  auto fileLines = lines(asText(*file));
  // Expects an ignored comment, the record, the trusted comment and the global signature, one per
  // line. Further lines are ignored.
  if (fileLines.size() < 4 || !fileLines[2].starts_with(kTrustedCommentPrefix)) return std::nullopt;
  auto record = fromBase64(fileLines[1]);
  auto global = fromBase64(fileLines[3]);
  if (!record || record->size() != kSignatureRecordBytes || !global ||
      global->size() != crypto_sign_BYTES || (*record)[0] != 'E')
    return std::nullopt;
  Signature signature;
  if ((*record)[1] == 'D')
    signature.prehashed = true;
  else if ((*record)[1] != 'd')
    return std::nullopt;
  std::copy_n(record->begin() + 2, kKeyIdBytes, signature.keyId.begin());
  std::copy_n(record->begin() + 2 + kKeyIdBytes, crypto_sign_BYTES, signature.signature.begin());
  // Copied into a string, because the line is a view into `file`, which ends with this function.
  signature.trustedComment = fileLines[2].substr(kTrustedCommentPrefix.size());
  std::copy(global->begin(), global->end(), signature.globalSignature.begin());
  return signature;
}

bool signatureHolds(std::span<const std::uint8_t> package, const PublicKey& key,
                    const Signature& signature) {
  if (signature.prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash;
    crypto_generichash(hash.data(), hash.size(), package.data(), package.size(), nullptr, 0);
    if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(),
                                    key.key.data()) != 0)
      return false;
  } else if (crypto_sign_verify_detached(signature.signature.data(), package.data(), package.size(),
                                         key.key.data()) != 0) {
    return false;
  }
  // The second signature covers the 64 bytes of the first followed by the comment, so a comment
  // that was edited or taken from another signature fails.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  return crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(),
                                     key.key.data()) == 0;
}

// The value of the trusted comment's "version:" item, if it has one.
std::optional<std::string_view> signedVersion(std::string_view trustedComment) {
  // Items are separated by tabs and the first match wins: "timestamp:1\tversion:1.2.0" skips one
  // item and gives "1.2.0". The result points into the caller's text.
  while (true) {
    auto tab = trustedComment.find('\t');
    auto item = trustedComment.substr(0, tab);
    if (item.starts_with("version:")) return item.substr(8);
    if (tab == std::string_view::npos) return std::nullopt;
    trustedComment.remove_prefix(tab + 1);
  }
}

}  // namespace

Result<Done> verifyPackage(std::span<const std::uint8_t> package, std::string_view publicKey,
                           std::string_view signatureText, std::string_view announcedVersion) {
  // sodium_init returns 1 when the library is already started, so only a negative value is a
  // failure.
  if (sodium_init() < 0) return Failure{"the cryptography library could not start"};
  auto key = decodePublicKey(publicKey);
  if (!key) return Failure{"The update public key built into the game cannot be decoded"};
  auto signature = decodeSignature(signatureText);
  if (!signature) return Failure{std::string(kSignatureNotBase64)};
  // A matching identifier proves nothing by itself, as anyone can copy it; signatureHolds decides.
  if (signature->keyId != key->keyId) return Failure{std::string(kOtherKey)};
  if (!signatureHolds(package, *key, *signature)) return Failure{std::string(kVerificationFailed)};

  // Without the version it was signed for, a package the release key once
  // signed could be offered again as any newer release.
  auto stated = signedVersion(signature->trustedComment);
  if (!stated) return Failure{std::string(kNoSignedVersion)};
  auto signedText = withoutVPrefix(*stated);
  auto announcedText = withoutVPrefix(announcedVersion);
  auto signedParsed = parseVersion(signedText);
  auto announcedParsed = parseVersion(announcedText);
  // A version that cannot be parsed, on either side, is refused with the same message as a
  // mismatch.
  if (!signedParsed || !announcedParsed || !sameVersion(*signedParsed, *announcedParsed))
    return Failure{"The update was signed for version " + std::string(signedText) +
                   " but the update endpoint announced version " + std::string(announcedText) +
                   ". The endpoint response may have been tampered with to force installing a "
                   "different release."};
  return Done{};
}

}  // namespace olvane::update

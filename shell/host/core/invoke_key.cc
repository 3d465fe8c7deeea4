/*
 * Draws a random key, spells it as text in groups of five characters for four bytes, and compares
 * a given text with it.
 */
#include "invoke_key.h"

#include <sodium.h>

namespace olvane::host {

namespace {
constexpr std::string_view kZ85 =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}  // namespace

std::string encodeInvokeKey(const std::array<uint8_t, kInvokeKeyBytes>& bytes) {
  std::string text;
  text.reserve(kInvokeKeyChars);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    // The first byte is the highest. Five base-85 digits suffice for 32 bits, since 85 to the
    // fifth is 4437053125.
    uint32_t value = (uint32_t{bytes[i]} << 24) | (uint32_t{bytes[i + 1]} << 16) |
                     (uint32_t{bytes[i + 2]} << 8) | uint32_t{bytes[i + 3]};
    char group[5];
    // Remainders come out lowest digit first, so the group is filled from its end.
    for (int j = 4; j >= 0; --j) {
      group[j] = kZ85[value % 85];
      value /= 85;
    }
    text.append(group, 5);
  }
  return text;
}

Result<std::string> makeInvokeKey() {
  // Must precede the random draw; a repeated call returns 1, which is not a failure.
  if (sodium_init() < 0) return Failure{"the system's random source is unavailable"};
  std::array<uint8_t, kInvokeKeyBytes> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  return encodeInvokeKey(bytes);
}

bool sameInvokeKey(std::string_view expected, std::string_view given) {
  // The comparison below reads one length from both texts, so the sizes must agree first.
  if (expected.size() != given.size()) return false;
  return sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

}  // namespace olvane::host

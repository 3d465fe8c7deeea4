// The invoke key: a secret the host writes into the bridge script at each start.
// Only the page's own top frame receives the script, so a request without it comes
// from somewhere the bridge must not answer (another frame, another origin).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace olvane::host {

inline constexpr size_t kInvokeKeyBytes = 16;
inline constexpr size_t kInvokeKeyChars = 20;

// Z85 text of 16 bytes: 20 characters, none of them a quote or a backslash, so
// the key sits in a script literal as it is.
std::string encodeInvokeKey(const std::array<uint8_t, kInvokeKeyBytes>& bytes);

// A fresh key from the system's random source; a failure when that source is
// unavailable, which the program cannot start without.
Result<std::string> makeInvokeKey();

// Compares in time independent of where the texts differ.
bool sameInvokeKey(std::string_view expected, std::string_view given);

}  // namespace olvane::host

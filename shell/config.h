// The program's fixed configuration: nothing here is read from disk at start.
// The page origin names where the player's saves live, so it must never change
// between releases.
#pragma once

#include <string_view>

namespace olvane::config {

inline constexpr std::string_view kPageScheme = "olvane";
inline constexpr std::string_view kPageOrigin = "olvane://app";

}  // namespace olvane::config

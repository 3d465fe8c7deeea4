// The program's fixed configuration: nothing here is read from disk at start.
// The page origin and the identifier name where the player's saves live, so they
// must never change between releases.
#pragma once

#include <string_view>

namespace olvane::config {

inline constexpr std::string_view kPageScheme = "olvane";
inline constexpr std::string_view kPageOrigin = "olvane://app";

inline constexpr std::string_view kProductName = "Olvane";
// Names the user data folder under the XDG data home; 16 characters.
inline constexpr std::string_view kIdentifier = "fr.olvane.clicks";
static_assert(kIdentifier.size() == 16);

// The one window.
inline constexpr std::string_view kWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "Olvane";
inline constexpr int kWindowWidth = 1360;
inline constexpr int kWindowHeight = 860;
inline constexpr int kWindowMinWidth = 960;
inline constexpr int kWindowMinHeight = 660;
inline constexpr std::string_view kPagePath = "/index.html";

}  // namespace olvane::config

// What an account name, e-mail address, display name and password may be. The
// checks answer in French, for the sign-up page and the maintainer's commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace olvane::site {

inline constexpr size_t kMaxNameChars = 32;
inline constexpr size_t kMaxDisplayNameChars = 40;
inline constexpr size_t kMaxEmailBytes = 254;
inline constexpr size_t kMinPasswordChars = 8;
// The game's password field holds at most 200 characters.
inline constexpr size_t kMaxPasswordBytes = 800;

// Each returns the reason for a refusal, or nothing when the value is fine.
std::optional<std::string> checkName(std::string_view name);
std::optional<std::string> checkEmail(std::string_view email);
std::optional<std::string> checkDisplayName(std::string_view displayName);
std::optional<std::string> checkPassword(std::string_view password);

// Valid UTF-8 without control characters.
bool isPlainText(std::string_view text);
size_t countChars(std::string_view utf8);
std::string_view trimSpaces(std::string_view text);
// A to Z lowered, every other byte kept: names and header names compare this way.
std::string lowerAscii(std::string_view text);

}  // namespace olvane::site

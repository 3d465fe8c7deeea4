// What an account name, e-mail address, display name and password may be. The
// checks answer in French, for the sign-up page and the maintainer's commands.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace olvane::site {

inline constexpr size_t kMaxNameChars = 32;
inline constexpr size_t kMaxDisplayNameChars = 40;
inline constexpr size_t kMaxEmailBytes = 254;
inline constexpr size_t kMinPasswordChars = 8;
// The game's password field holds at most 200 characters.
inline constexpr size_t kMaxPasswordBytes = 800;

// Each passes a fine value, or fails with the reason it is refused.
Result<Done> checkName(std::string_view name);
Result<Done> checkEmail(std::string_view email);
Result<Done> checkDisplayName(std::string_view displayName);
Result<Done> checkPassword(std::string_view password);

// Valid UTF-8 without control characters.
bool isPlainText(std::string_view text);
size_t countChars(std::string_view utf8);
std::string_view trimSpaces(std::string_view text);
// A to Z lowered, every other byte kept: names and header names compare this way.
std::string lowerAscii(std::string_view text);

}  // namespace olvane::site

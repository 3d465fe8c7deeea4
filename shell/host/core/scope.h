// Which addresses the page may hand to the desktop's default handler.
#pragma once

#include <string_view>

namespace olvane::host {

// Wildcard match of the whole text: "*" stands for any run of characters
// (slashes included), every other character only for itself.
bool matchesWildcard(std::string_view pattern, std::string_view text);

// True when the address matches one of the open-address patterns of the grant
// and holds no white space, no control character and nothing but UTF-8.
bool addressInScope(std::string_view address);

}  // namespace olvane::host

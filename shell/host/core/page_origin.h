// The private origin the page is served from: the one answer to "is this address
// one of ours?", for the scheme handler, navigation, the bridge and the scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/origin.h"

namespace olvane::host {

// underOrigin for the private origin.
bool isPageAddress(std::string_view address);

// The path, query and fragment of a page address ("/" for the bare origin);
// nothing for any other address.
std::optional<std::string_view> pagePathOf(std::string_view address);

// The pattern WebKit matches the pages that get the host's scripts against.
std::string pageAddressPattern();

// "scheme://host[:port]" of an absolute address, in lower case; empty when it
// has none. Only for messages: decisions go through underOrigin.
std::string originOf(std::string_view address);

}  // namespace olvane::host

// From a request address to the path of the resource it names: what the web view
// asks for, reduced to the name the resource table is searched with.
#pragma once

#include <string>
#include <string_view>

namespace olvane::serving {

// The requested path without its leading "/": the query and fragment dropped, the
// rest percent-decoded (kept as written when a "%" is not followed by two hex
// digits; ill-formed UTF-8 made U+FFFD) and one trailing "/" dropped;
// "index.html" when nothing is left. `request` is the path of the address, or the
// whole address under the page origin ("olvane://app/fonds/?x").
std::string requestPath(std::string_view request);

}  // namespace olvane::serving

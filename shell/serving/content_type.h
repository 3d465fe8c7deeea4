// The content type of an answer: from the requested path's ".svg", then from the
// bytes' signature, then from the path's extension.
#pragma once

#include <string_view>

namespace olvane::serving {

// The type that the bytes' signature shows, or "" when they have none. Text with a
// byte-order mark is "text/plain"; text without one has no signature.
std::string_view sniff(std::string_view bytes);

// The type that the extension of `path` (what follows its last ".") names, or "".
std::string_view typeByExtension(std::string_view path);

// The answer's type for `bytes` served at `path` (the requested path, not the key
// that was found): "image/svg+xml" for any path ending with ".svg", else a signature
// other than plain text, else the extension, else "application/octet-stream".
std::string_view contentType(std::string_view path, std::string_view bytes);

}  // namespace olvane::serving

// Files the site hands out as they are: players' pictures under /api/files/, and
// the update manifest with its packages under /telechargements/. A request names
// one file of one folder; nothing outside that folder can be reached.
#pragma once

#include <string>
#include <string_view>

#include "site/src/http.h"

namespace olvane::site {

enum class FileKind { kPicture, kPackage };

// `segment` is the request's last path segment, still percent-encoded.
HttpResponse serveFile(const std::string& folder, std::string_view segment, FileKind kind);
// maj.json from the releases folder, or 204 when the folder holds none.
HttpResponse serveManifest(const std::string& folder);

}  // namespace olvane::site

// Files the site hands out as they are: players' pictures under /api/files/, and
// the update manifest with its packages under /telechargements/. A request names
// one file of one folder; nothing outside that folder can be reached.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "site/src/byte_ranges.h"
#include "site/src/http.h"

namespace olvane::site {

enum class FileKind { kPicture, kPackage };

// The file that a request's last path segment (still percent-encoded) names directly
// inside `folder`, once every link on the way is resolved, when that is a regular
// file inside the folder; nothing for anything else, which is answered as missing.
std::optional<std::filesystem::path> fileInFolder(const std::string& folder,
                                                  std::string_view segment);
HttpResponse fileNotFound();

// `segment` is the request's last path segment, still percent-encoded.
HttpResponse serveFile(const std::string& folder, std::string_view segment, FileKind kind);
// maj.json from the releases folder, or 204 when the folder holds none.
HttpResponse serveManifest(const std::string& folder);
// Makes a file answer (from either of the above) follow the request's Range field
// (byte_ranges.h): 206 with the part asked for, or 416 when none of the file is; says
// which part of the file to send (kPart), or all of it. Such an answer offers ranges
// (Accept-Ranges); none other does. These files carry no validator, so a request with
// If-Range gets the whole file, as RFC 9110 wants.
ByteRange answerRange(const HttpRequest& request, HttpResponse& response);

}  // namespace olvane::site

#include "site/src/files.h"

#include <filesystem>
#include <optional>

#include "common/percent_decode.h"
#include "site/src/answers.h"
#include "site/src/pages.h"
#include "site/src/text.h"

namespace olvane::site {

namespace {

std::string_view contentTypeOf(std::string_view name) {
  auto dot = name.rfind('.');
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "webp") return "image/webp";
  if (extension == "gif") return "image/gif";
  if (extension == "json") return "application/json";
  if (extension == "zip") return "application/zip";
  if (extension == "sig" || extension == "txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// The file `name` of `folder` once every link on the way is resolved, when that is a
// regular file inside the folder (as resolved too). A link among the releases such as
// olvane-latest.zip may name another file of the folder; one leading out is refused.
std::optional<std::filesystem::path> regularFile(const std::string& folder,
                                                 const std::string& name) {
  if (folder.empty()) return std::nullopt;
  std::error_code error;
  auto root = std::filesystem::canonical(folder, error);
  if (error) return std::nullopt;
  auto path = std::filesystem::canonical(root / name, error);
  if (error || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  auto inside = path.lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return path;
}

// The decoded file name when it names a plain file directly inside a folder; nothing
// otherwise, and a request for it is answered as for a missing file.
std::optional<std::string> safeFileName(std::string_view segment) {
  auto name = percentDecode(segment);
  if (!name || name->empty() || name->front() == '.') return std::nullopt;
  if (name->find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return std::nullopt;
  return *name;
}

}  // namespace

HttpResponse fileNotFound() { return textError(404, "Fichier introuvable."); }

std::optional<std::filesystem::path> fileInFolder(const std::string& folder,
                                                  std::string_view segment) {
  auto name = safeFileName(segment);
  if (!name) return std::nullopt;
  return regularFile(folder, *name);
}

HttpResponse serveFile(const std::string& folder, std::string_view segment, FileKind kind) {
  auto name = safeFileName(segment);
  auto path = name ? regularFile(folder, *name) : std::nullopt;
  if (!path) return fileNotFound();
  HttpResponse response{200, std::string(contentTypeOf(*name)), "", path->string(), {}};
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (kind == FileKind::kPicture) {
    // A picture is only ever an image: nothing in it may run as a page.
    response.headers.emplace_back("Content-Security-Policy", "default-src 'none'");
    response.headers.emplace_back("Cache-Control", "public, max-age=3600");
  } else {
    response.headers.emplace_back("Cache-Control", "no-cache");
  }
  return response;
}

HttpResponse serveManifest(const std::string& folder) {
  auto path = regularFile(folder, "maj.json");
  if (!path) return {204, "", "", {}, {{"Cache-Control", "no-cache"}}};
  return {200, "application/json", "", path->string(), {{"Cache-Control", "no-cache"}}};
}

ByteRange answerRange(const HttpRequest& request, HttpResponse& response) {
  if (response.filePath.empty() || response.status != 200) return {};
  response.headers.emplace_back("Accept-Ranges", "bytes");
  // Only GET takes a range; HEAD tells the whole file's length.
  if (request.method != "GET" || !request.header("If-Range").empty()) return {};
  std::error_code error;
  size_t size = std::filesystem::file_size(response.filePath, error);
  if (error) return {};
  auto range = chooseRange(request.header("Range"), size);
  std::string total = "/" + std::to_string(size);
  if (range.kind == ByteRange::Kind::kUnsatisfiable) {
    response = textError(416, "Cette partie du fichier n’existe pas.");
    response.headers.emplace_back("Content-Range", "bytes *" + total);
    return {};
  }
  if (range.kind == ByteRange::Kind::kPart) {
    response.status = 206;
    response.headers.emplace_back("Content-Range",
                                  "bytes " + std::to_string(range.first) + "-" +
                                      std::to_string(range.first + range.length - 1) + total);
  }
  return range;
}

}  // namespace olvane::site

/*
 * Chooses a content type from a path and the bytes served there. contentType settles ".svg" by
 * name, then asks sniff, and turns to typeByExtension when the bytes show nothing more precise
 * than plain text. sniff goes from loose tests to fixed ones: HTML and XML after white space, then
 * the container formats that need a look inside, then a table of byte patterns. The first match
 * wins, so order matters both between these steps and within the table. An empty result means "not
 * recognised" and passes the question on.
 */
#include "shell/serving/content_type.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace olvane::serving {
namespace {

// Changes ASCII letters alone, whatever the locale; other bytes come back as they are.
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The prefix must be given in upper case, since just the text is folded. The size test comes first
// because std::equal reads as many characters of the text as the prefix has.
bool startsWithNocase(std::string_view text, std::string_view upperPrefix) {
  return text.size() >= upperPrefix.size() &&
         std::equal(upperPrefix.begin(), upperPrefix.end(), text.begin(),
                    [](char p, char t) { return p == asciiUpper(t); });
}

// The size test must come first: substr throws when the offset lies beyond the end, as 257 does
// for a short file.
bool hasAt(std::string_view bytes, std::size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
}

std::string_view withoutLeadingWhiteSpace(std::string_view bytes) {
  // Nothing but white space, or no bytes at all, gives an empty view, which matches no tag.
  const std::size_t first = bytes.find_first_not_of("\t\n\f\r ");
  return first == std::string_view::npos ? std::string_view() : bytes.substr(first);
}

// A page starts, after white space, with one of these tags (in any case) followed by
// a space or ">": "<br/>" or "<abbr>" do not count.
constexpr std::array<std::string_view, 17> kHtmlStarts = {"<!DOCTYPE HTML",
                                                          "<HTML",
                                                          "<HEAD",
                                                          "<SCRIPT",
                                                          "<IFRAME",
                                                          "<H1",
                                                          "<DIV",
                                                          "<FONT",
                                                          "<TABLE",
                                                          "<A",
                                                          "<STYLE",
                                                          "<TITLE",
                                                          "<B",
                                                          "<BODY",
                                                          "<BR",
                                                          "<P",
                                                          "<!--"};

bool isHtml(std::string_view bytes) {
  const std::string_view text = withoutLeadingWhiteSpace(bytes);
  return std::any_of(kHtmlStarts.begin(), kHtmlStarts.end(), [&](std::string_view start) {
    // The text must be longer than the tag so that there is a following character to look at. That
    // character also makes the list's order unimportant: "<BODY>" fails "<B" because "O" follows,
    // then matches "<BODY".
    return text.size() > start.size() && startsWithNocase(text, start) &&
           (text[start.size()] == ' ' || text[start.size()] == '>');
  });
}

// ISO media files ("ftyp" box first) say what they hold by their major brand.
std::string_view isoMediaType(std::string_view bytes) {
  // The first four bytes hold the box's size and are not checked. "ftyp" comes next and the brand
  // fills bytes 8 to 11, hence the minimum of 12 for the substr below.
  if (!hasAt(bytes, 4, "ftyp") || bytes.size() < 12) return "";
  const std::string_view brand = bytes.substr(8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1") return "image/heif";
  // Brands are four characters long, so the trailing spaces belong to the comparison.
  if (brand == "M4A " || brand == "M4B ") return "audio/mp4";
  if (brand == "qt  ") return "video/quicktime";
  if (brand.starts_with("3g")) return "video/3gpp";
  // Other brands count as MP4, "isom" for example, so a new format in this container needs its own
  // line above.
  return "video/mp4";
}

std::string_view riffType(std::string_view bytes) {
  // Bytes 4 to 7 hold the size, which varies, so the kind of content is read at byte 8. An unknown
  // kind returns "" and sniff goes on to the table.
  if (!hasAt(bytes, 0, "RIFF")) return "";
  if (hasAt(bytes, 8, "WEBP")) return "image/webp";
  if (hasAt(bytes, 8, "WAVE")) return "audio/wav";
  if (hasAt(bytes, 8, "AVI ")) return "video/x-msvideo";
  return "";
}

std::string_view matroskaType(std::string_view bytes) {
  if (!hasAt(bytes, 0, "\x1A\x45\xDF\xA3")) return "";
  // WebM and Matroska share the signature and differ in the document type named near the start.
  // Searching 64 bytes for it avoids parsing the header, and substr shortens the range for smaller
  // files.
  return bytes.substr(0, 64).find("webm") != std::string_view::npos ? "video/webm"
                                                                    : "video/x-matroska";
}

// Office documents and e-books are ZIP archives: OpenDocument and EPUB name their
// type in a first entry "mimetype", Office Open XML by the folders of its parts.
std::string_view zipType(std::string_view bytes) {
  if (!hasAt(bytes, 0, "PK\x03\x04")) return "";
  // An entry's name starts 30 bytes into a ZIP archive's first header. "mimetype" takes 8 bytes,
  // so with no extra field its content, stored uncompressed, begins at 38.
  if (hasAt(bytes, 30, "mimetype")) {
    // The match above proves that there are at least 38 bytes, so this substr cannot throw.
    const std::string_view stored = bytes.substr(38, 80);
    constexpr std::array<std::string_view, 4> kNamed = {
        "application/vnd.oasis.opendocument.text", "application/vnd.oasis.opendocument.spreadsheet",
        "application/vnd.oasis.opendocument.presentation", "application/epub+zip"};
    for (const std::string_view type : kNamed) {
      // Compares the beginning because other archive data follows the type inside the 80 bytes. A
      // longer type with the same beginning, such as the text type followed by "-template", is
      // reported as the shorter one.
      if (stored.starts_with(type)) return type;
    }
  }
  // Entry names are stored uncompressed, so a plain search finds them. Just the first 4096 bytes
  // are searched: a document whose folder name first appears later is reported as a plain ZIP.
  const std::string_view head = bytes.substr(0, 4096);
  if (head.find("[Content_Types].xml") != std::string_view::npos) {
    if (head.find("word/") != std::string_view::npos) {
      return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    }
    if (head.find("xl/") != std::string_view::npos) {
      return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    }
    if (head.find("ppt/") != std::string_view::npos) {
      return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    }
  }
  return "application/zip";
}

// A pattern that must stand at exactly `offset`; most start the file, but the tar mark lies at
// 257.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

using namespace std::string_view_literals;  // magic numbers hold NUL bytes

// Fixed byte patterns, first match wins.
constexpr std::array kSignatures = {
    // Text
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "%!PS-Adobe-"sv, "application/postscript"sv},
    Signature{0, "{\\rtf"sv, "application/rtf"sv},
    Signature{0, "#!AMR"sv, "audio/amr"sv},  // before the script line it looks like
    Signature{0, "#!"sv, "text/x-shellscript"sv},
    Signature{0, "\xEF\xBB\xBF"sv, "text/plain"sv},
    Signature{0, "\xFE\xFF"sv, "text/plain"sv},
    Signature{0, "\xFF\xFE"sv, "text/plain"sv},
    // Executables
    Signature{0,
              "\x7F"
              "ELF"sv,
              "application/x-executable"sv},
    Signature{0, "MZ"sv, "application/vnd.microsoft.portable-executable"sv},
    Signature{0, "\xFE\xED\xFA\xCE"sv, "application/x-mach-binary"sv},
    Signature{0, "\xFE\xED\xFA\xCF"sv, "application/x-mach-binary"sv},
    Signature{0, "\xCE\xFA\xED\xFE"sv, "application/x-mach-binary"sv},
    Signature{0, "\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"sv},
    Signature{0, "\0asm"sv, "application/wasm"sv},
    // Images
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"sv},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{0, "BM"sv, "image/bmp"sv},
    Signature{0, "\0\0\1\0"sv, "image/x-icon"sv},
    Signature{0, "II*\0"sv, "image/tiff"sv},
    Signature{0, "MM\0*"sv, "image/tiff"sv},
    // Video and audio
    Signature{0, "FLV\x01"sv, "video/x-flv"sv},
    Signature{0, "\0\0\1\xBA"sv, "video/mpeg"sv},
    Signature{0, "ID3"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xFB"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xF3"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xF2"sv, "audio/mpeg"sv},
    Signature{0, "OggS"sv, "audio/ogg"sv},
    Signature{0, "fLaC"sv, "audio/flac"sv},
    Signature{0, "MThd"sv, "audio/midi"sv},
    // Fonts
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "\0\1\0\0\0"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "ttcf"sv, "font/collection"sv},
    // Office documents before Office Open XML
    Signature{0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"sv},
    // Archives
    Signature{0, "PK\x05\x06"sv, "application/zip"sv},
    Signature{0, "PK\x07\x08"sv, "application/zip"sv},
    Signature{0, "\x1F\x8B\x08"sv, "application/gzip"sv},
    Signature{0, "BZh"sv, "application/x-bzip2"sv},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"sv},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"sv},
    Signature{0,
              "\xFD"
              "7zXZ\0"sv,
              "application/x-xz"sv},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"sv},
    Signature{0, "MSCF"sv, "application/vnd.ms-cab-compressed"sv},
    Signature{257, "ustar"sv, "application/x-tar"sv},
};

// The name is written without its dot.
struct Extension {
  std::string_view name;  // lower case
  std::string_view type;
};

constexpr std::array kExtensions = {
    Extension{"html", "text/html"},        Extension{"htm", "text/html"},
    Extension{"css", "text/css"},          Extension{"js", "text/javascript"},
    Extension{"mjs", "text/javascript"},   Extension{"json", "application/json"},
    Extension{"txt", "text/plain"},        Extension{"csv", "text/csv"},
    Extension{"md", "text/markdown"},      Extension{"xml", "text/xml"},
    Extension{"svg", "image/svg+xml"},     Extension{"png", "image/png"},
    Extension{"jpg", "image/jpeg"},        Extension{"jpeg", "image/jpeg"},
    Extension{"gif", "image/gif"},         Extension{"webp", "image/webp"},
    Extension{"avif", "image/avif"},       Extension{"ico", "image/x-icon"},
    Extension{"bmp", "image/bmp"},         Extension{"mp4", "video/mp4"},
    Extension{"webm", "video/webm"},       Extension{"mp3", "audio/mpeg"},
    Extension{"ogg", "audio/ogg"},         Extension{"wav", "audio/wav"},
    Extension{"flac", "audio/flac"},       Extension{"m4a", "audio/mp4"},
    Extension{"woff", "font/woff"},        Extension{"woff2", "font/woff2"},
    Extension{"ttf", "font/ttf"},          Extension{"otf", "font/otf"},
    Extension{"pdf", "application/pdf"},   Extension{"zip", "application/zip"},
    Extension{"wasm", "application/wasm"}, Extension{"webmanifest", "application/manifest+json"},
};

}  // namespace

std::string_view sniff(std::string_view bytes) {
  // HTML and XML come first because they may follow white space, which the table's fixed offsets
  // do not allow for. A byte-order mark is not white space, so a page starting with one falls
  // through to "text/plain".
  if (isHtml(bytes)) return "text/html";
  if (withoutLeadingWhiteSpace(bytes).starts_with("<?xml")) return "text/xml";
  // These run before the table because one signature covers several types here and the bytes
  // further in decide. The returned views point to string literals, so they outlive `bytes`.
  for (const auto special : {isoMediaType, riffType, matroskaType, zipType}) {
    const std::string_view type = special(bytes);
    if (!type.empty()) return type;
  }
  for (const Signature& signature : kSignatures) {
    if (hasAt(bytes, signature.offset, signature.magic)) return signature.type;
  }
  return "";
}

std::string_view typeByExtension(std::string_view path) {
  // Searches the whole path and not just its last part: "/v1.2/readme" gives "2/readme", which
  // matches no entry because none contains a slash.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return "";
  const std::string_view extension = path.substr(dot + 1);
  for (const Extension& known : kExtensions) {
    // Equal lengths are required first, so "htmlx" does not match "html" and std::equal stays
    // within the known name. Case is ignored: "PNG" finds "png".
    if (extension.size() == known.name.size() &&
        std::equal(extension.begin(), extension.end(), known.name.begin(),
                   [](char e, char k) { return asciiUpper(e) == asciiUpper(k); })) {
      return known.type;
    }
  }
  return "";
}

std::string_view contentType(std::string_view path, std::string_view bytes) {
  // Must precede the signatures, which would call an SVG starting with "<?xml" text/xml. This test
  // is case-sensitive, so "a.SVG" goes through the signatures first and becomes SVG by extension
  // when they find nothing.
  if (path.ends_with(".svg")) return "image/svg+xml";
  const std::string_view signedType = sniff(bytes);
  // Plain text is too vague to overrule the name: a "data.json" that starts with a byte-order mark
  // is served as application/json. When the extension is unknown too, such text becomes
  // application/octet-stream.
  if (!signedType.empty() && signedType != "text/plain") return signedType;
  const std::string_view namedType = typeByExtension(path);
  return namedType.empty() ? "application/octet-stream" : namedType;
}

}  // namespace olvane::serving

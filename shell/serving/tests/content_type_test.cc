// Content types: signatures of small samples, then the order of the three rules.
#include "shell/serving/content_type.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::serving {
namespace {

using namespace std::string_literals;  // samples hold NUL bytes

struct Sample {
  std::string name;
  std::string bytes;
  std::string_view type;  // "" when the bytes have no signature
};

// Several formats open alike and are told apart by later bytes: WebP and WAV both start with RIFF
// and differ at offset 8, WebM and Matroska differ in the name near the end of the sample, and
// DOCX and ODT start like a plain ZIP. Changing how one is matched can therefore break its
// neighbours.
TEST(ContentSniffing, RecognisesSignatures) {
  std::string tar(512, '\0');
  tar.replace(0, 9, "notes.txt");
  // The mark goes at offset 257 of a 512-byte block, so sniffing must look well past the first
  // bytes. The literal is in two parts because "\000" would be read as one octal escape, a single
  // NUL, instead of a NUL and two zero digits.
  tar.replace(257, 8,
              "ustar\0"
              "00"s);
  // The s suffix keeps the bytes after a NUL, which a plain literal would lose on its way to
  // std::string. Some literals are split because a hex escape takes every hex digit that follows:
  // in "\x18ftyp" the f would become part of the number.
  const Sample samples[] = {
      {"PNG", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "image/png"},
      {"JPEG", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
      {"GIF", "GIF89a\x01\0\x01\0"s, "image/gif"},
      {"WebP", "RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
      {"MP4",
       "\0\0\0\x18"
       "ftypmp42\0\0\0\0mp42isom"s,
       "video/mp4"},
      {"MP4 isom",
       "\0\0\0\x20"
       "ftypisom\0\0\x02\0isomiso2avc1mp41"s,
       "video/mp4"},
      {"AVIF",
       "\0\0\0\x1C"
       "ftypavif\0\0\0\0"s,
       "image/avif"},
      {"QuickTime",
       "\0\0\0\x14"
       "ftypqt  \0\0\0\0"s,
       "video/quicktime"},
      {"WebM", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm"s, "video/webm"},
      {"Matroska", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x88matroska"s, "video/x-matroska"},
      {"MP3", "ID3\x04\0\0\0\0\0\0"s, "audio/mpeg"},
      {"Ogg", "OggS\0\x02"s, "audio/ogg"},
      {"WAV", "RIFF\x24\0\0\0WAVEfmt "s, "audio/wav"},
      {"WOFF2", "wOF2\0\x01\0\0"s, "font/woff2"},
      {"TrueType", "\0\x01\0\0\0\x0F\0\x80"s, "font/ttf"},
      {"PDF", "%PDF-1.7\n%\xE2\xE3\xCF\xD3"s, "application/pdf"},
      {"ZIP", "PK\x03\x04\x14\0\0\0\x08\0"s, "application/zip"},
      {"empty ZIP", "PK\x05\x06\0\0\0\0"s, "application/zip"},
      {"DOCX",
       "PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0\0\0\0\0\0\0\0\0\0\0\0\0\x13\0\0\0"
       "[Content_Types].xml...word/document.xml"s,
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"ODT",
       "PK\x03\x04\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x08\0\0\0"
       "mimetypeapplication/vnd.oasis.opendocument.textPK"s,
       "application/vnd.oasis.opendocument.text"},
      {"legacy Office", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0"s, "application/x-ole-storage"},
      {"gzip", "\x1F\x8B\x08\0\0\0\0\0"s, "application/gzip"},
      {"tar", tar, "application/x-tar"},
      {"ELF",
       "\x7F"
       "ELF\x02\x01\x01\0"s,
       "application/x-executable"},
      {"Windows executable", "MZ\x90\0\x03\0"s, "application/vnd.microsoft.portable-executable"},
      {"shell script", "#!/bin/sh\necho salut\n"s, "text/x-shellscript"},
      {"XML", "<?xml version=\"1.0\"?><jeu/>"s, "text/xml"},
      {"XML after white space", "\n  <?xml version=\"1.0\"?>"s, "text/xml"},
      {"UTF-8 text with a mark",
       "\xEF\xBB\xBF"
       "Bonjour"s,
       "text/plain"},
      {"plain text", "FONDS VIDÉO PAR RANG\n"s, ""},
      {"empty", ""s, ""},
  };
  // EXPECT_EQ lets the loop go on after a failure, so one run reports every wrong sample.
  for (const Sample& sample : samples) EXPECT_EQ(sniff(sample.bytes), sample.type) << sample.name;
}

// A listed tag must match whole, not as a prefix: br starts like b and abbr like a, yet neither
// counts. The html tag cut short gives nothing because no character ends it. Letter case does not
// matter.
TEST(ContentSniffing, RecognisesHtmlByItsFirstTag) {
  // The svg sample has no signature here; in the next test image/svg+xml comes from the path
  // instead.
  const Sample samples[] = {
      {"doctype", "<!DOCTYPE html>\n<html>", "text/html"},
      {"lower-case doctype", "<!doctype html>", "text/html"},
      {"mixed case", "<HtMl lang=\"fr\">", "text/html"},
      {"leading white space", " \t\r\n\f<html>", "text/html"},
      {"comment", "<!-- jeu -->", "text/html"},
      {"script", "<script>go()</script>", "text/html"},
      {"heading", "<h1>Olvane</h1>", "text/html"},
      {"paragraph", "<p>", "text/html"},
      {"bold", "<b>gras</b>", "text/html"},
      {"link", "<a href=x>", "text/html"},
      {"self-closing break", "<br/>", ""},  // the tag must end in a space or ">"
      {"other tag", "<abbr>", ""},
      {"h2 is not listed", "<h2>", ""},
      {"tag cut short", "<html", ""},
      {"text before the tag", "x<html>", ""},
      {"vertical tab is no white space", "\v<html>", ""},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ""},
  };
  for (const Sample& sample : samples) EXPECT_EQ(sniff(sample.bytes), sample.type) << sample.name;
}

// The path is written as requestPath returns it, without a leading "/", and also labels a failure.
struct Choice {
  std::string_view path;
  std::string bytes;
  std::string_view type;
};

// The same HTML bytes give text/html for "fonds/3.mp4" but image/svg+xml for "fonds/3.svg", since
// a path ending in ".svg" is settled before the bytes count. After that a signature beats the
// extension, as the PNG in "notes.txt" shows. With neither, the answer is
// application/octet-stream, even for "sans-extension", whose bytes are plain text.
TEST(ContentType, SvgThenSignatureThenExtension) {
  const Choice choices[] = {
      {"index.html", "<!doctype html>", "text/html"},
      {"fonds/3.mp4", "<!doctype html>", "text/html"},  // the page, whatever was asked
      {"fonds/3.svg", "<!doctype html>", "image/svg+xml"},
      {"logo.svg", "\x89PNG\r\n\x1A\n", "image/svg+xml"},
      {"logo.SVG", "<svg/>", "image/svg+xml"},  // by the extension table
      {"notes.txt", "\x89PNG\r\n\x1A\n", "image/png"},
      {"fonds/LISEZMOI.txt", "FONDS VIDÉO", "text/plain"},
      {"marque.txt",
       "\xEF\xBB\xBF"
       "Bonjour",
       "text/plain"},
      {"marque.css",
       "\xEF\xBB\xBF"
       "body{}",
       "text/css"},  // a plain-text signature yields
      {"jeu.JS", "let x;", "text/javascript"},
      {"archive.tar.gz", "???", "application/octet-stream"},
      {"sans-extension", "texte", "application/octet-stream"},
      {"dossier.d/fichier", "texte", "application/octet-stream"},
  };
  for (const Choice& choice : choices) {
    EXPECT_EQ(contentType(choice.path, choice.bytes), choice.type) << choice.path;
  }
}

}  // namespace
}  // namespace olvane::serving

// The part of a file that a Range field asks for (RFC 9110 section 14). Ranges belong
// to the files the site streams from disk, the releases and the pictures, so that a
// download can resume; every other answer is made on the spot and goes whole.
#pragma once

#include <cstddef>
#include <string_view>

namespace olvane::site {

struct ByteRange {
  enum class Kind {
    kWhole,          // no range that the site takes: the whole file, 200
    kPart,           // `length` bytes from `first`: 206
    kUnsatisfiable,  // a byte range that no byte of the file is in, or a malformed one: 416
  };
  Kind kind = Kind::kWhole;
  size_t first = 0;
  size_t length = 0;
};

// `range`: the field's value, empty without one; `size`: the file's. A range in another
// unit than bytes is ignored; several ranges give the whole file, one answer for all.
ByteRange chooseRange(std::string_view range, size_t size);

}  // namespace olvane::site

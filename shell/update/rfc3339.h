// Publication dates of releases: RFC 3339 date-times, read strictly and written
// back in one canonical form.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace olvane::update {

// "2026-12-13T14:05:09.25+01:00" and the like; "t", "z" and a space between
// date and time are accepted as RFC 3339 allows. The result is the same instant
// written with "T", the fraction without trailing zeros, and "Z" for a zero
// offset. The failure is the detail of what is wrong.
Result<std::string> canonicalRfc3339(std::string_view text);

}  // namespace olvane::update

// The body of a saved-game upload, read in one pass: the record as it is kept,
// and the two small fields beside it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "site/src/record_reader.h"

namespace olvane::site {

struct UploadBody {
  // The `save` member, when it is an object.
  std::optional<ReadRecord> save;
  // `basedOn` and `device` as sent, when there; a list or an object sent stands as
  // an empty one, which is all their checks need to know of it.
  std::optional<nlohmann::json> basedOn;
  std::optional<nlohmann::json> device;
};

// The body read, or why it is not a JSON object (answered with 400). A member
// written twice counts as its last, as everywhere else.
Result<UploadBody> readUploadBody(std::string_view body);

}  // namespace olvane::site

// The page folder built into the program; its definition is generated at build time
// by the embedding tool.
#pragma once

#include "shell/serving/resource_table.h"

namespace olvane::resources {

const serving::ResourceTable& page();

}  // namespace olvane::resources

// Helpers shared by the serving tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace olvane::serving::testing {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace olvane::serving::testing

namespace olvane::resources {
const serving::ResourceTable& fixture();  // tests/fixture_page, embedded by the build
}  // namespace olvane::resources

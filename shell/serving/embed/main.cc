// olvane-embed: turns the built page folder into the C++ source of the resource
// table. Run by the build; a missing or empty folder stops the build with a message.
//   olvane-embed <page folder> <output.cc> <function> [<depfile>]
#include <fstream>
#include <iostream>
#include <string>

#include "shell/serving/embed/embed.h"

namespace {

// Make-style escaping of a path in a depfile.
std::string depfilePath(const std::string& path) {
  std::string escaped;
  for (const char c : path) {
    if (c == ' ' || c == '#' || c == '\\') escaped.push_back('\\');
    if (c == '$') escaped.push_back('$');
    escaped.push_back(c);
  }
  return escaped;
}

bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: olvane-embed <page folder> <output.cc> <function> [<depfile>]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::string output = argv[2];
  const olvane::Result<olvane::embed::Embedded> made =
      olvane::embed::embedPageFolder(folder, argv[3]);
  if (!made) {
    std::cerr << "olvane-embed: " << made.error() << "\n";
    return 1;
  }
  const olvane::embed::Embedded& embedded = *made;
  if (!write(output, embedded.source)) {
    std::cerr << "olvane-embed: cannot write " << output << "\n";
    return 1;
  }
  if (argc == 5) {
    // A changed file, or a file added to or removed from a folder, rebuilds the table.
    std::string rule = depfilePath(output) + ":";
    for (const auto& input : embedded.inputs) rule += " " + depfilePath(input.string());
    if (!write(argv[4], rule + "\n")) {
      std::cerr << "olvane-embed: cannot write " << argv[4] << "\n";
      return 1;
    }
  }
  std::size_t compressed = 0;
  std::size_t plain = 0;
  for (const auto& entry : embedded.entries) {
    compressed += entry.compressed.size();
    plain += entry.plainSize;
  }
  std::cout << "olvane-embed: " << embedded.entries.size() << " resources, " << compressed
            << " bytes compressed from " << plain << "\n";
  return 0;
}

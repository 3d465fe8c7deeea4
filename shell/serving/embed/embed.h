// The embedding tool's work, kept apart from its command line so that tests run it
// on small folders: read the page folder, compress each file, find a perfect hash
// of the keys and write the resource table as C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace olvane::embed {

struct PageFile {
  std::string key;  // "/" + the path inside the folder, forward slashes
  std::filesystem::path source;
  std::string bytes;
};

struct PageFolder {
  std::vector<PageFile> files;                 // sorted by key
  std::vector<std::filesystem::path> folders;  // the folder and every folder inside it
};

// Every regular file under `folder`. A missing or empty folder, or one without
// "index.html" (the answer to every path that names nothing), is a failure.
Result<PageFolder> readPageFolder(const std::filesystem::path& folder);

// `bytes` as a brotli stream at the highest quality, or why the encoder failed.
Result<std::string> compress(std::string_view bytes);

struct PerfectHash {
  std::vector<std::uint32_t> bucketSeeds;
  std::vector<std::int32_t> slots;  // index into the keys, or -1
};

// A perfect hash of `keys` for the lookup of resource_table.h, or why there is none:
// the keys hold a duplicate, or no seeds place them all.
Result<PerfectHash> findPerfectHash(std::span<const std::string> keys);

struct Entry {
  std::string key;
  std::string compressed;
  std::size_t plainSize;
};

// The C++ source that defines `olvane::resources::<function>()` returning the table
// of `entries` (sorted by key, hashed by `hash`).
std::string tableSource(std::span<const Entry> entries, const PerfectHash& hash,
                        std::string_view function);

struct Embedded {
  std::string source;
  std::vector<Entry> entries;
  // Every file and folder read: a change to any of them calls for a new table.
  std::vector<std::filesystem::path> inputs;
};

// The whole job: reads `folder`, compresses and checks each file (it must
// decompress to its bytes and be found under its key), and writes the source.
Result<Embedded> embedPageFolder(const std::filesystem::path& folder, std::string_view function);

}  // namespace olvane::embed

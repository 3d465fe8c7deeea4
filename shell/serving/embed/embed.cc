#include "shell/serving/embed/embed.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>

#include "shell/serving/resource_table.h"

namespace olvane::embed {
namespace fs = std::filesystem;
using serving::hashKey;

namespace {

bool roundTrips(const serving::Resource& resource, const std::string& bytes) {
  Result<std::string> plain = serving::decompress(resource);
  return plain && *plain == bytes;
}

Result<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure{"cannot open " + path.string() + ": " + std::strerror(errno)};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Failure{"cannot read " + path.string()};
  return bytes;
}

// One C++ string literal per line of at most about 80 columns. Octal escapes take
// at most three digits, so the character after one is never swallowed into it.
void appendLiteral(std::string& out, std::string_view bytes, std::string_view indent) {
  constexpr std::size_t kLine = 76;
  std::string line;
  auto flush = [&] {
    out.append(indent).append("\"").append(line).append("\"\n");
    line.clear();
  };
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\' || byte == '?') {
      line.push_back('\\');
      line.push_back(c);
    } else if (byte >= 0x20 && byte < 0x7F) {
      line.push_back(c);
    } else {
      const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                            static_cast<char>('0' + ((byte >> 3) & 7)),
                            static_cast<char>('0' + (byte & 7))};
      line.append(octal, sizeof octal);
    }
    if (line.size() >= kLine) flush();
  }
  if (!line.empty() || bytes.empty()) flush();
}

template <typename Number>
std::string joined(const std::vector<Number>& numbers) {
  std::string text;
  for (const Number number : numbers) {
    if (!text.empty()) text += ", ";
    text += std::to_string(number);
  }
  return text;
}

bool isIdentifier(std::string_view name) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  return !name.empty() && letter(name[0]) && std::all_of(name.begin(), name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9');
  });
}

}  // namespace

Result<PageFolder> readPageFolder(const fs::path& folder) {
  PageFolder page;
  std::error_code error;
  if (!fs::exists(folder, error)) {
    return Failure{"the page folder " + folder.string() +
                   " does not exist: build the page first (target page)"};
  }
  if (!fs::is_directory(folder, error)) {
    return Failure{"the page folder " + folder.string() + " is not a folder"};
  }
  page.folders.push_back(folder);
  fs::recursive_directory_iterator it(folder, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error)) page.folders.push_back(it->path());
    if (!it->is_regular_file(error)) continue;
    Result<std::string> bytes = readFile(it->path());
    if (!bytes) return Failure{bytes.error()};
    page.files.push_back(
        {"/" + it->path().lexically_relative(folder).generic_string(), it->path(), *bytes});
  }
  if (error) {
    return Failure{"cannot list the page folder " + folder.string() + ": " + error.message()};
  }
  if (page.files.empty()) {
    return Failure{"the page folder " + folder.string() +
                   " is empty: build the page first (target page)"};
  }
  std::sort(page.files.begin(), page.files.end(),
            [](const PageFile& a, const PageFile& b) { return a.key < b.key; });
  if (std::none_of(page.files.begin(), page.files.end(),
                   [](const PageFile& file) { return file.key == "/index.html"; })) {
    return Failure{"the page folder " + folder.string() +
                   " has no index.html, which answers every path that names nothing"};
  }
  return page;
}

Result<std::string> compress(std::string_view bytes) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;  // the bound is not given for tiny inputs
  std::string compressed(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             &size, reinterpret_cast<std::uint8_t*>(compressed.data()))) {
    return Failure{"the brotli encoder failed"};
  }
  compressed.resize(size);
  return compressed;
}

Result<PerfectHash> findPerfectHash(std::span<const std::string> keys) {
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  if (auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end())
    return Failure{"the key " + std::string(*twice) + " comes twice"};
  const std::size_t count = std::max<std::size_t>(keys.size(), 1);
  std::vector<std::vector<std::size_t>> buckets(count);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    buckets[hashKey(keys[i], 0) % count].push_back(i);
  }
  // Largest buckets first, while most slots are still free.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  constexpr std::uint32_t kSeedsPerBucket = 1u << 20;
  // Minimal first (one slot per key); a few more slots if some bucket finds no seed.
  for (std::size_t slotCount = count; slotCount <= 4 * count + 8; slotCount += slotCount / 4 + 1) {
    PerfectHash hash{std::vector<std::uint32_t>(count, 0),
                     std::vector<std::int32_t>(slotCount, -1)};
    bool placedAll = true;
    std::vector<std::size_t> slotsOfBucket;
    for (const std::size_t bucket : order) {
      if (buckets[bucket].empty()) break;
      bool placed = false;
      for (std::uint32_t seed = 1; seed < kSeedsPerBucket && !placed; ++seed) {
        slotsOfBucket.clear();
        placed = true;
        for (const std::size_t key : buckets[bucket]) {
          const std::size_t slot = hashKey(keys[key], seed) % slotCount;
          if (hash.slots[slot] >= 0 ||
              std::find(slotsOfBucket.begin(), slotsOfBucket.end(), slot) != slotsOfBucket.end()) {
            placed = false;
            break;
          }
          slotsOfBucket.push_back(slot);
        }
        if (placed) {
          hash.bucketSeeds[bucket] = seed;
          for (std::size_t i = 0; i < slotsOfBucket.size(); ++i) {
            hash.slots[slotsOfBucket[i]] = static_cast<std::int32_t>(buckets[bucket][i]);
          }
        }
      }
      if (!placed) {
        placedAll = false;
        break;
      }
    }
    if (placedAll) return hash;
  }
  return Failure{"no seeds place every key in up to " + std::to_string(4 * count + 8) + " slots"};
}

std::string tableSource(std::span<const Entry> entries, const PerfectHash& hash,
                        std::string_view function) {
  std::string out =
      "// Generated by olvane-embed from the page folder at build time. Do not edit or commit.\n"
      "#include <cstdint>\n\n"
      "#include \"shell/serving/resource_table.h\"\n\n"
      "namespace {\n\n"
      "using olvane::serving::Resource;\n\n";
  std::size_t longestKey = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string index = std::to_string(i);
    out += "constexpr char kKey" + index + "[] =\n";
    appendLiteral(out, entries[i].key, "    ");
    out.insert(out.size() - 1, ";");
    out += "constexpr char kData" + index + "[] =\n";
    appendLiteral(out, entries[i].compressed, "    ");
    out.insert(out.size() - 1, ";");
    out += "\n";
    longestKey = std::max(longestKey, entries[i].key.size());
  }
  out += "constexpr Resource kResources[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string index = std::to_string(i);
    out += "    {{kKey" + index + ", sizeof kKey" + index + " - 1}, {kData" + index +
           ", sizeof kData" + index + " - 1}, " + std::to_string(entries[i].plainSize) + "},\n";
  }
  out += "};\n\nconstexpr std::uint32_t kBucketSeeds[] = {" + joined(hash.bucketSeeds) +
         "};\nconstexpr std::int32_t kSlots[] = {" + joined(hash.slots) +
         "};\n\n}  // namespace\n\nnamespace olvane::resources {\n\n";
  out += "const serving::ResourceTable& " + std::string(function) + "() {\n";
  out += "  static constexpr serving::ResourceTable kTable{kResources, kBucketSeeds, kSlots, " +
         std::to_string(longestKey) + "};\n  return kTable;\n}\n\n";
  out += "}  // namespace olvane::resources\n";
  return out;
}

Result<Embedded> embedPageFolder(const fs::path& folder, std::string_view function) {
  if (!isIdentifier(function)) {
    return Failure{"the table's function name " + std::string(function) + " is not a C++ name"};
  }
  Result<PageFolder> read = readPageFolder(folder);
  if (!read) return Failure{read.error()};
  const PageFolder& page = *read;
  Embedded embedded;
  std::vector<std::string> keys;
  for (const PageFile& file : page.files) {
    Result<std::string> compressed = compress(file.bytes);
    if (!compressed) {
      return Failure{"cannot compress " + file.source.string() + ": " + compressed.error()};
    }
    embedded.entries.push_back({file.key, std::move(*compressed), file.bytes.size()});
    keys.push_back(file.key);
    embedded.inputs.push_back(file.source);
  }
  embedded.inputs.insert(embedded.inputs.end(), page.folders.begin(), page.folders.end());
  const Result<PerfectHash> hash = findPerfectHash(keys);
  if (!hash) {
    return Failure{"cannot find a perfect hash of the page's keys: " + hash.error()};
  }

  // Check what the program will do with the table before writing it.
  std::vector<serving::Resource> resources;
  for (const Entry& entry : embedded.entries) {
    resources.push_back({entry.key, entry.compressed, entry.plainSize});
  }
  const serving::ResourceTable table{resources, hash->bucketSeeds, hash->slots, 0};
  for (std::size_t i = 0; i < resources.size(); ++i) {
    serving::ResourceTable checked = table;
    checked.longestKey = resources[i].key.size();
    if (serving::find(checked, resources[i].key) != &resources[i] ||
        !roundTrips(resources[i], page.files[i].bytes)) {
      return Failure{"the table entry of " + page.files[i].source.string() +
                     " does not round-trip"};
    }
  }
  embedded.source = tableSource(embedded.entries, *hash, function);
  return embedded;
}

}  // namespace olvane::embed

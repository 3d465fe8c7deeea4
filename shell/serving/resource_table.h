// The table of resources compiled into the program: each file of the page folder,
// brotli-compressed, under its key ("/index.html"). The embedding tool writes the
// table as C++ at build time together with a perfect hash of its keys, so a lookup
// hashes twice and compares one key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace olvane::serving {

struct Resource {
  std::string_view key;         // starts with "/", forward slashes
  std::string_view compressed;  // brotli stream
  std::size_t plainSize;        // size once decompressed
};

// A perfect hash in two steps ("hash and displace"): a key's first hash picks a
// bucket, the bucket's seed picks the key's slot, and the slot holds the index of
// the only resource that can have that key, or -1.
struct ResourceTable {
  std::span<const Resource> resources;  // sorted by key
  std::span<const std::uint32_t> bucketSeeds;
  std::span<const std::int32_t> slots;
  std::size_t longestKey;
};

// The hash that the embedding tool and the lookup share: FNV-1a over the key,
// started from the seed and finished with a 64-bit mixer so that nearby seeds give
// unrelated slots.
constexpr std::uint64_t hashKey(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xCBF29CE484222325ULL ^ (seed * 0x9E3779B97F4A7C15ULL);
  for (const char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ULL;
  }
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBULL;
  h ^= h >> 31;
  return h;
}

// The resource whose key is exactly `key`, or nullptr.
const Resource* find(const ResourceTable& table, std::string_view key);

// The plain bytes of `resource`, or why not when its stream is damaged.
Result<std::string> decompress(const Resource& resource);

}  // namespace olvane::serving

/*
 * Looks up keys in a table of compressed resources and turns a resource back into plain bytes.
 * Neither step keeps state: a lookup returns a pointer into the table's own array, and
 * decompression fills a new string.
 */
#include "shell/serving/resource_table.h"

#include <brotli/decode.h>

namespace olvane::serving {

const Resource* find(const ResourceTable& table, std::string_view key) {
  // No key is longer than the longest one: a huge request is not even hashed.
  if (key.size() > table.longestKey || table.bucketSeeds.empty() || table.slots.empty()) {
    return nullptr;
  }
  const std::uint32_t seed = table.bucketSeeds[hashKey(key, 0) % table.bucketSeeds.size()];
  const std::int32_t index = table.slots[hashKey(key, seed) % table.slots.size()];
  if (index < 0 || static_cast<std::size_t>(index) >= table.resources.size()) return nullptr;
  const Resource& resource = table.resources[index];
  // An unknown key can land on a filled slot too, so only this comparison proves a match.
  return resource.key == key ? &resource : nullptr;
}

Result<std::string> decompress(const Resource& resource) {
  std::string plain(resource.plainSize, '\0');
  std::size_t size = plain.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      resource.compressed.size(), reinterpret_cast<const std::uint8_t*>(resource.compressed.data()),
      &size, reinterpret_cast<std::uint8_t*>(plain.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS)
    return Failure{"the brotli stream of " + std::string(resource.key) + " is damaged"};
  // A stream longer than plainSize already failed above for want of room, so this catches a
  // shorter one.
  if (size != plain.size())
    return Failure{"the brotli stream of " + std::string(resource.key) + " gives " +
                   std::to_string(size) + " bytes, not " + std::to_string(plain.size())};
  return plain;
}

}  // namespace olvane::serving

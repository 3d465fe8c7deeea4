// Writes ZIP archives for packages made at test time: honest ones of named
// texts, and ones whose headers lie about an entry's size.
#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace olvane::update::testing {

inline void writeZip(const std::filesystem::path& path,
                     const std::vector<std::pair<std::string, std::string>>& files) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& [name, content] : files) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
      throw std::runtime_error("zip_file_add failed");
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

namespace zip_bytes {

inline void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
}

inline std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffff;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xedb88320 : 0);
  }
  return ~crc;
}

}  // namespace zip_bytes

// An archive of one entry stored as is, whose local header and central
// directory both claim `claimedSize` bytes for `content`: a claim past 32 bits
// is written in ZIP64 fields, as a real archive of that size would carry it.
inline std::string zipClaiming(const std::string& name, const std::string& content,
                               std::uint64_t claimedSize) {
  using zip_bytes::put;
  const bool zip64 = claimedSize >= 0xffffffff;
  std::string extra;
  if (zip64) {
    put(extra, 0x0001, 2);  // ZIP64 extended information: both sizes
    put(extra, 16, 2);
    put(extra, claimedSize, 8);
    put(extra, content.size(), 8);
  }
  // What the local header and the central directory say alike, from the
  // version needed to the length of the extra field.
  std::string common;
  put(common, zip64 ? 45 : 10, 2);
  put(common, 0, 2);     // flags
  put(common, 0, 2);     // stored
  put(common, 0, 2);     // time
  put(common, 0x21, 2);  // 1980-01-01
  put(common, zip_bytes::crc32(content), 4);
  put(common, zip64 ? 0xffffffff : content.size(), 4);
  put(common, zip64 ? 0xffffffff : claimedSize, 4);
  put(common, name.size(), 2);
  put(common, extra.size(), 2);

  std::string archive;
  put(archive, 0x04034b50, 4);
  archive += common + name + extra + content;
  const std::size_t directoryAt = archive.size();
  put(archive, 0x02014b50, 4);
  put(archive, 0x031e, 2);  // made on Unix
  archive += common;
  put(archive, 0, 2);  // comment
  put(archive, 0, 2);  // disk
  put(archive, 0, 2);  // internal attributes
  put(archive, 0, 4);  // external attributes
  put(archive, 0, 4);  // the local header's offset
  archive += name + extra;
  const std::size_t directorySize = archive.size() - directoryAt;
  put(archive, 0x06054b50, 4);
  put(archive, 0, 4);  // disks
  put(archive, 1, 2);
  put(archive, 1, 2);
  put(archive, directorySize, 4);
  put(archive, directoryAt, 4);
  put(archive, 0, 2);  // comment
  return archive;
}

}  // namespace olvane::update::testing

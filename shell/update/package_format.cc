/*
 * Names a package's format by comparing its opening bytes with fixed signatures. The three groups
 * begin with different bytes, so the order of the tests does not change the answer, and an empty
 * package gives kUnknown.
 */
#include "package_format.h"

#include <algorithm>
#include <initializer_list>

namespace olvane::update {
namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> head) {
  // The size test keeps std::equal from reading past a short package.
  return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

}  // namespace

PackageFormat packageFormat(std::span<const std::uint8_t> package) {
  if (startsWith(package, {0x50, 0x4B, 0x03, 0x04}) ||
      startsWith(package, {0x50, 0x4B, 0x05, 0x06}) ||
      startsWith(package, {0x50, 0x4B, 0x07, 0x08}) ||
      startsWith(package, {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04}))
    return PackageFormat::kZip;
  if (startsWith(package, {'M', 'Z'})) return PackageFormat::kWindowsExecutable;
  if (startsWith(package, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}))
    return PackageFormat::kWindowsInstaller;
  return PackageFormat::kUnknown;
}

}  // namespace olvane::update

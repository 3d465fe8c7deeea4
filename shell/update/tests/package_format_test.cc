/*
 * Checks that packageFormat() recognises zip archives, Windows executables and Windows installers
 * by their leading bytes, and reports kUnknown for other or cut-off heads.
 */
#include "shell/update/package_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace olvane::update {
namespace {

struct FormatCase {
  std::vector<std::uint8_t> head;
  PackageFormat format;
};

TEST(PackageFormat, IsToldByTheFirstBytes) {
  // The bytes 50 4B 30 30 make a zip only when 50 4B 03 04 follows; the same head cut after six
  // bytes is unknown. Likewise, four of the installer's eight bytes are not enough.
  const FormatCase cases[] = {
      {{0x50, 0x4B, 0x03, 0x04, 0x14}, PackageFormat::kZip},
      {{0x50, 0x4B, 0x05, 0x06}, PackageFormat::kZip},
      {{0x50, 0x4B, 0x07, 0x08}, PackageFormat::kZip},
      {{0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04}, PackageFormat::kZip},
      {{'M', 'Z', 0x90, 0x00}, PackageFormat::kWindowsExecutable},
      {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0x00}, PackageFormat::kWindowsInstaller},
      {{0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B}, PackageFormat::kUnknown},
      {{0xD0, 0xCF, 0x11, 0xE0}, PackageFormat::kUnknown},
      {{0x50, 0x4B}, PackageFormat::kUnknown},
      {{0x1F, 0x8B, 0x08}, PackageFormat::kUnknown},
      {{0x7F, 'E', 'L', 'F'}, PackageFormat::kUnknown},
      {{'M'}, PackageFormat::kUnknown},
      {{}, PackageFormat::kUnknown},
  };
  for (const auto& [head, format] : cases)
    EXPECT_EQ(packageFormat(head), format) << ::testing::PrintToString(head);
}

}  // namespace
}  // namespace olvane::update

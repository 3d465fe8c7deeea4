// What a downloaded package is, told by its first bytes: never by its address,
// its name or what the server says it is.
#pragma once

#include <cstdint>
#include <span>

namespace olvane::update {

enum class PackageFormat {
  kZip,                // also a spanned archive
  kWindowsExecutable,  // an NSIS installer
  kWindowsInstaller,   // an MSI package
  kUnknown,
};

inline constexpr const char* kInvalidPackageFormat = "invalid updater binary format";

PackageFormat packageFormat(std::span<const std::uint8_t> package);

}  // namespace olvane::update

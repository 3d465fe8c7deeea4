// What this build is, as the release manifest names it. A Linux build is
// published as a ZIP archive holding the program, so its own key is
// "linux-<arch>-zip"; "linux-<arch>" is the fallback a release may use for any
// Linux package.
#pragma once

#include <string>
#include <vector>

namespace olvane::update {

#if defined(__x86_64__)
inline constexpr const char* kArchitecture = "x86_64";
#elif defined(__aarch64__)
inline constexpr const char* kArchitecture = "aarch64";
#else
#error "the updater knows no platform key for this architecture"
#endif

inline constexpr const char* kTarget = "linux";
inline constexpr const char* kPackageKind = "zip";

// The keys looked up in a manifest's `platforms`, the first one present wins.
inline std::vector<std::string> platformKeys() {
  std::string platform = std::string(kTarget) + "-" + kArchitecture;
  return {platform + "-" + kPackageKind, platform};
}

}  // namespace olvane::update

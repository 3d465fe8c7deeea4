#include "grant.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "shell/config.h"

namespace olvane::host {

namespace {
// Ending the process without a restart is deliberately absent.
constexpr std::array<std::string_view, 8> kOperations = {
    "window.minimize", "window.toggleMaximize", "window.close",  "window.startDragging",
    "opener.openUrl",  "process.relaunch",      "updater.check", "updater.downloadAndInstall",
};
}  // namespace

const Grant& gameGrant() {
  static const Grant grant{config::kWindowLabel, config::kPageOrigin, kOperations};
  return grant;
}

bool grantAllows(const Grant& grant, std::string_view operation) {
  return std::ranges::find(grant.operations, operation) != grant.operations.end();
}

bool navigationAllowed(std::string_view address) {
  if (address == "about:blank" || address == "about:srcdoc") return true;
  std::string_view origin = config::kPageOrigin;
  if (!address.starts_with(origin)) return false;
  return address.size() == origin.size() || address[origin.size()] == '/' ||
         address[origin.size()] == '?' || address[origin.size()] == '#';
}

std::string originOf(std::string_view address) {
  size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (address.substr(colon, 3) != "://") return {};
  size_t hostStart = colon + 3;
  size_t hostEnd = address.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos) hostEnd = address.size();
  if (hostEnd == hostStart) return {};
  std::string origin(address.substr(0, hostEnd));
  // Scheme and host are case-insensitive; the origin is compared as text.
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

}  // namespace olvane::host

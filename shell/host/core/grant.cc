#include "grant.h"

#include <algorithm>
#include <array>

#include "page_origin.h"
#include "shell/config.h"

namespace olvane::host {

namespace {
// Ending the process without a restart is deliberately absent. The page follows
// a download-and-install's progress through "updater.events".
constexpr std::array<std::string_view, 10> kOperations = {
    "window.minimize",      "window.toggleMaximize", "window.close",
    "window.startDragging", "window.showMenu",       "opener.openUrl",
    "process.relaunch",     "updater.check",         "updater.downloadAndInstall",
    "updater.events",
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
  return address == "about:blank" || address == "about:srcdoc" || isPageAddress(address);
}

}  // namespace olvane::host

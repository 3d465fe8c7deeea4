#include "desktop.h"

#include <gio/gio.h>

#include "app.h"

namespace olvane::host::gtk {

std::optional<std::string> AppDesktop::openAddress(std::string_view address) {
  GError* raw = nullptr;
  const std::string uri(address);
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) {
    Error error(raw);
    return std::string(error ? error->message : "the address could not be opened");
  }
  return std::nullopt;
}

void AppDesktop::requestRelaunch() {
  app_.relaunch = true;
  app_.endSoon();
}

}  // namespace olvane::host::gtk

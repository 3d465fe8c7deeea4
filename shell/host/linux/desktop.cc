/*
 * Opens addresses with GIO's default handler and turns a relaunch request into a flagged end of
 * the run.
 */
#include "desktop.h"

#include <gio/gio.h>

#include "app.h"

namespace olvane::host::gtk {

Result<Done> AppDesktop::openAddress(std::string_view address) {
  GError* raw = nullptr;
  const std::string uri(address);
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) {
    Error error(raw);
    return Failure{error ? error->message : "the address could not be opened"};
  }
  return Done{};
}

void AppDesktop::requestRelaunch() {
  // run() reads this flag after the loop has ended.
  app_.relaunch = true;
  app_.endSoon();
}

}  // namespace olvane::host::gtk

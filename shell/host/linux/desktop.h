// What the bridge's address and process operations do on the desktop: the
// default handler for an address, and the relaunch.
#pragma once

#include "shell/host/core/bridge.h"

namespace olvane::host::gtk {

struct App;

class AppDesktop final : public Desktop {
 public:
  explicit AppDesktop(App& app) : app_(app) {}

  Result<Done> openAddress(std::string_view address) override;
  void requestRelaunch() override;

 private:
  App& app_;
};

}  // namespace olvane::host::gtk

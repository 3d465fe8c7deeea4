// What the bridge's window operations do to the real window.
#pragma once

#include "shell/host/core/bridge.h"

namespace olvane::host::gtk {

struct App;

class AppWindow final : public WindowControl {
 public:
  explicit AppWindow(App& app) : app_(app) {}

  bool exists(std::string_view label) const override;
  void minimize(std::string_view label) override;
  void toggleMaximize(std::string_view label) override;
  void close(std::string_view label) override;
  void startDragging(std::string_view label) override;
  void showMenu(std::string_view label) override;

 private:
  App& app_;
};

}  // namespace olvane::host::gtk

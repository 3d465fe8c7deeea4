#include "relaunch.h"

#include <string>
#include <vector>

#include "gobject.h"

namespace olvane::host::gtk {

void startSuccessor(const HostOptions& options) {
  std::vector<std::string> command = relaunchCommand(options.executable, options.launch);
  std::vector<gchar*> argv;
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // A successor that cannot start leaves nothing to do: this program is ending anyway.
  g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace olvane::host::gtk

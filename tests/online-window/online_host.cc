// The game's host showing a page bundled for the desktop window's test site: the
// window, web view and bridge are the player's; only the page's site differs.
#include "shell/host/linux/host.h"
#include "shell/serving/serving.h"

namespace olvane::resources {
const serving::ResourceTable& onlineTestPage();
}  // namespace olvane::resources

int main(int argc, char** argv) {
  using namespace olvane;
  host::gtk::HostOptions options;
  options.launch = host::parseLaunch(argc, argv);
  options.executable = argv[0];
  options.serve = [](std::string_view request) {
    return serving::serve(resources::onlineTestPage(), request);
  };
  return host::gtk::run(options);
}

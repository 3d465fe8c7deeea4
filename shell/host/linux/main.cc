// olvane: the game in its own window.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host.h"

namespace {

// Read at start: a later update may replace the file under this path.
std::string ownExecutable(const char* fallback) {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return fallback;
  return std::string(path, size_t(length));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace olvane::host;
  gtk::HostOptions options;
  options.launch = parseLaunch(argc, argv);
  if (options.launch.help) {
    std::fputs(helpText().c_str(), stdout);
    return 0;
  }
  if (options.launch.version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }
  options.executable = ownExecutable(argv[0]);
  options.serve = [](std::string_view request) { return olvane::serving::serve(request); };
  return gtk::run(options);
}

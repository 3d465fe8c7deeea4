// olvane-resources: what the program serves, checked without a window.
//   olvane-resources list                 every embedded resource and its sizes
//   olvane-resources resolve <path>...    what each request path is answered with
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "shell/serving/resources.h"
#include "shell/serving/serving.h"

namespace {

namespace serving = olvane::serving;

// Groups digits by three from the right: 98091 becomes 98,091, while 999 starts the loop at 0 and
// gets no comma.
std::string withSeparators(std::size_t value) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return digits;
}

int list() {
  const serving::ResourceTable& table = olvane::resources::page();
  // Starts at the length of the heading "key", so the column fits the heading even when the table
  // is empty or its keys are shorter.
  std::size_t width = 3;
  for (const serving::Resource& resource : table.resources) {
    width = std::max(width, resource.key.size());
  }
  std::printf("%-*s %12s %12s\n", static_cast<int>(width), "key", "compressed", "plain");
  std::size_t compressed = 0;
  std::size_t plain = 0;
  for (const serving::Resource& resource : table.resources) {
    // The key is a view with a length and no promised terminator, so the precision tells printf
    // where to stop; the starred width before it does the padding.
    std::printf("%-*.*s %12s %12s\n", static_cast<int>(width),
                static_cast<int>(resource.key.size()), resource.key.data(),
                withSeparators(resource.compressed.size()).c_str(),
                withSeparators(resource.plainSize).c_str());
    compressed += resource.compressed.size();
    plain += resource.plainSize;
  }
  // The totals reuse the same column widths, with the number of resources standing in the key
  // column.
  std::printf("%-*s %12s %12s\n", static_cast<int>(width),
              (std::to_string(table.resources.size()) + " resources").c_str(),
              withSeparators(compressed).c_str(), withSeparators(plain).c_str());
  return 0;
}

int resolve(int count, char** requests) {
  for (int i = 0; i < count; ++i) {
    const std::string_view request = requests[i];
    // resolve shows which path and key the request leads to, and serve gives the real answer for
    // the same request; printing both lets a wrong status or type be traced to the entry chosen.
    const serving::Resolution resolution = serving::resolve(olvane::resources::page(), request);
    const serving::Response response = serving::serve(request);
    // The resource pointer can be null, so it is tested before its key is read.
    std::cout << "request       \"" << request << "\"\n"
              << "path          \"" << resolution.path << "\"\n"
              << "key           "
              << (resolution.resource ? resolution.resource->key : std::string_view("(none)"))
              << "\n"
              << "status        " << response.status << "\n"
              << "content type  " << response.contentType << "\n"
              << "size          " << withSeparators(response.body.size()) << " bytes\n";
    // A blank line separates the answers, with none after the last.
    if (i + 1 < count) std::cout << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments the command is empty, matches neither name and falls through to the usage
  // text.
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "list" && argc == 2) return list();
  // Skips the program name and the command; requiring more than two arguments means there is at
  // least one path to resolve.
  if (command == "resolve" && argc > 2) return resolve(argc - 2, argv + 2);
  std::cerr << "usage: olvane-resources list\n"
               "       olvane-resources resolve <request path>...\n";
  // Exit code 2 stands for a wrong command line. Both commands return 0, so a path that finds no
  // resource does not show in the exit code.
  return 2;
}

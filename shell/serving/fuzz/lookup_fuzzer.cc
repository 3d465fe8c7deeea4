// libFuzzer target: any request gets the page or an embedded resource, and the
// content sniffing and UTF-8 repair take any bytes. The sanitizers catch any read
// outside the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "shell/config.h"
#include "shell/serving/content_type.h"
#include "shell/serving/request_path.h"
#include "shell/serving/resources.h"
#include "shell/serving/serving.h"

namespace serving = olvane::serving;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Each resource decompressed once: what a resource decompresses to does not depend
// on the request, and decompressing the page on every input would cut the number
// of inputs tried per second tenfold.
const std::string& plain(const serving::Resource& resource) {
  static std::map<const serving::Resource*, std::string> plainOf;
  auto found = plainOf.find(&resource);
  if (found == plainOf.end()) {
    olvane::Result<std::string> bytes = serving::decompress(resource);
    check(bytes.ok());
    if (resource.key.ends_with(".html")) olvane::repairUtf8(bytes.value());
    found = plainOf.emplace(&resource, std::move(bytes.value())).first;
  }
  return found->second;
}

}  // namespace

// libFuzzer names the entry point.
extern "C" int LLVMFuzzerTestOneInput(  // NOLINT(readability-identifier-naming)
    const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const serving::ResourceTable& table = olvane::resources::page();

  const serving::Resolution resolution = serving::resolve(table, input);
  check(resolution.resource != nullptr);
  check(resolution.resource >= table.resources.data() &&
        resolution.resource < table.resources.data() + table.resources.size());
  check(resolution.path == serving::requestPath(input));
  check(olvane::validUtf8Prefix(resolution.path) == resolution.path.size());
  const std::string_view type = serving::contentType(resolution.path, plain(*resolution.resource));
  if (resolution.resource->key == "/index.html") {
    check(type == "text/html" || type == "image/svg+xml");
  }

  // The whole answer, for one input in sixteen (chosen by length, so that a crash
  // replays).
  if (size % 16 == 0) {
    const serving::Response response = serving::serve(input);
    check(response.status == 200);
    check(response.contentType == type);
    check(response.body == plain(*resolution.resource));
    check(response.headers.size() == 2 && response.headers[0].second == type &&
          response.headers[1].second == olvane::config::kPageOrigin);
  }

  // The same bytes as a resource's content, and as text to repair.
  check(!serving::contentType(input, input).empty());
  std::string text(input);
  olvane::repairUtf8(text);
  check(olvane::validUtf8Prefix(text) == text.size());
  check(text.size() >= size);
  return 0;
}

// olvane-serving-bench: what answering the page costs next to a bare brotli
// decompression of the same bytes, measured side by side in one run.
//   olvane-serving-bench [rounds]
#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "shell/serving/resources.h"
#include "shell/serving/serving.h"

namespace {

namespace serving = olvane::serving;
using Clock = std::chrono::steady_clock;

// Keeps the compiler from dropping work whose result is otherwise unused.
volatile std::size_t sink = 0;

// Takes a copy because sorting reorders it. The list must not be empty; an even count averages the
// two middle values, so 1, 2, 3, 10 gives 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The baseline: one-shot decompression into a buffer of the known size, nothing more.
double bareDecompression(const serving::Resource& resource) {
  const Clock::time_point start = Clock::now();
  // The allocation is inside the measured time, but the buffer is not zeroed first, which would
  // add work that is not decompression.
  auto plain = std::make_unique_for_overwrite<std::uint8_t[]>(resource.plainSize);
  std::size_t size = resource.plainSize;
  // `size` goes in as the buffer's capacity and comes back as the number of bytes written.
  if (BrotliDecoderDecompress(resource.compressed.size(),
                              reinterpret_cast<const std::uint8_t*>(resource.compressed.data()),
                              &size, plain.get()) != BROTLI_DECODER_RESULT_SUCCESS) {
    std::fprintf(stderr, "olvane-serving-bench: the page does not decompress\n");
    std::exit(1);
  }
  // Reading a byte of the output makes the decompressed data count as used. The sum is written out
  // because C++20 deprecates compound assignment to a volatile.
  sink = sink + size + plain[size / 2];
  return microsecondsSince(start);
}

// The time is taken before `response` is destroyed, so freeing the body is not counted; the
// baseline leaves out its buffer's release in the same way.
double servingTime(const char* request) {
  const Clock::time_point start = Clock::now();
  const serving::Response response = serving::serve(request);
  sink = sink + response.body.size() + response.contentType.size();
  return microsecondsSince(start);
}

std::string withSeparators(std::size_t value) {
  std::string digits = std::to_string(value);
  // Works from the right so that earlier insertions do not shift later positions: 1234567 becomes
  // 1234,567 and then 1,234,567. The index is signed so that it can drop below zero and end the
  // loop.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return digits;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and max raises that to 1, so the medians have at
  // least one value.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
  const serving::Resource* page = serving::find(olvane::resources::page(), "/index.html");
  if (page == nullptr) {
    std::fprintf(stderr, "olvane-serving-bench: the table has no page\n");
    return 1;
  }
  const char* requests[] = {"/index.html", "fonds/3.mp4"};
  std::vector<double> bare;
  std::vector<std::vector<double>> served(std::size(requests));
  // The warm-up rounds have negative numbers and come on top of the requested ones: 3000 runs from
  // -300 to 2999. Fewer than 10 rounds get no warm-up.
  for (int round = -rounds / 10; round < rounds; ++round) {  // the first tenth warms up
    // Alternate which goes first so that neither always finds the caches warm.
    double bareTime;
    std::vector<double> times;
    // Exactly one of the two bare runs happens in each round. The remainder is compared with 0
    // because it is -1 for odd negative rounds.
    if (round % 2 == 0) bareTime = bareDecompression(*page);
    for (const char* request : requests) times.push_back(servingTime(request));
    if (round % 2 != 0) bareTime = bareDecompression(*page);
    if (round < 0) continue;
    bare.push_back(bareTime);
    // `times` follows the order of `requests`, so index i means the same request in both lists.
    for (std::size_t i = 0; i < times.size(); ++i) served[i].push_back(times[i]);
  }

  const double base = median(bare);
  std::printf("Serving the page, %d rounds, medians:\n", rounds);
  std::printf("  bare brotli decompression    %8.1f us\n", base);
  for (std::size_t i = 0; i < std::size(requests); ++i) {
    const double time = median(served[i]);
    // The starred width fills the request up to 18 characters to line up the columns:
    // "/index.html" has 11, so 7 spaces follow.
    std::printf("  serve(\"%s\")%*s %8.1f us   ratio %.3f (goal: at most 1.2)\n", requests[i],
                static_cast<int>(18 - std::string(requests[i]).size()), "", time, time / base);
  }
  // The reference figures are fixed text for comparison by eye; nothing here fails when the ratio
  // or the size is exceeded.
  std::printf(
      "Page size: %s compressed bytes for %s (%.1f%%); reference build: 29,034 for "
      "98,091 (29.6%%)\n",
      withSeparators(page->compressed.size()).c_str(), withSeparators(page->plainSize).c_str(),
      100.0 * page->compressed.size() / page->plainSize);
  return 0;
}

/*
 * Serves one received request to the library as a continuous run of bytes, and gathers the answer
 * on its way out. `read_` counts across head and body together, while write() fills `gathered_`
 * until finish() sends it. Whoever owns the stream must call finish() after the last write, or the
 * remainder is never sent.
 */
#include "site/src/request_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace olvane::site {

namespace {

// Beyond this, gathered bytes go at once: a streamed file is not held in memory.
constexpr size_t kGatherAtMost = 64 * 1024;

}  // namespace

RequestStream::RequestStream(Connection& connection, std::string head, size_t bodyAt,
                             size_t bodyBytes, const ConnectionLimits& limits)
    : connection_(connection),
      head_(std::move(head)),
      bodyAt_(bodyAt),
      bodyBytes_(bodyBytes),
      limits_(limits) {}

ssize_t RequestStream::read(char* ptr, size_t size) {
  // With a head of 100 bytes and `read_` at 130, reading resumes at `bodyAt_` + 30. One call never
  // spans head and body; at the end `rest` is empty and the count is 0.
  std::string_view rest = read_ < head_.size()
                              ? std::string_view(head_).substr(read_)
                              : connection_.received().substr(bodyAt_ + read_ - head_.size(),
                                                              head_.size() + bodyBytes_ - read_);
  size_t count = std::min(size, rest.size());
  std::memcpy(ptr, rest.data(), count);
  read_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t RequestStream::write(const char* ptr, size_t size) {
  if (failed_) return -1;
  gathered_.append(ptr, size);
  if (gathered_.size() >= kGatherAtMost && !finish()) return -1;
  return static_cast<ssize_t>(size);
}

bool RequestStream::finish() {
  if (failed_) return false;
  // The deadline runs from `start_` and is reckoned on all bytes so far, not just this batch.
  written_ += gathered_.size();
  auto deadline = start_ + allowance(limits_.answerFloor, written_, limits_.answerBytesPerSecond);
  // A failed send is final: later writes and finishes return at once.
  failed_ = !connection_.send(gathered_, limits_.answerStall, deadline);
  gathered_.clear();
  return !failed_;
}

void RequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  ip = connection_.client().text;
  port = connection_.client().port;
}

void RequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
  ip = connection_.local().text;
  port = connection_.local().port;
}

}  // namespace olvane::site

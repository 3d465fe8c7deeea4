#include "site/src/request_stream.h"

#include <algorithm>
#include <cstring>

namespace olvane::site {

RequestStream::RequestStream(Connection& connection, size_t requestBytes,
                             const ConnectionLimits& limits)
    : connection_(connection), requestBytes_(requestBytes), limits_(limits) {}

ssize_t RequestStream::read(char* ptr, size_t size) {
  std::string_view request = connection_.received().substr(0, requestBytes_);
  size_t count = std::min(size, request.size() - read_);
  std::memcpy(ptr, request.data() + read_, count);
  read_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t RequestStream::write(const char* ptr, size_t size) {
  written_ += size;
  auto deadline = start_ + allowance(limits_.answerFloor, written_, limits_.answerBytesPerSecond);
  if (failed_ || !connection_.send({ptr, size}, limits_.answerStall, deadline)) {
    failed_ = true;
    return -1;
  }
  return static_cast<ssize_t>(size);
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

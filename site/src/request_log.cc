/*
 * Builds each line of the log and appends it to the file. write() has logLine() put the whole line
 * together before it takes the mutex, so threads wait for one another only while a line goes out.
 * The client, method and path pass through field() on the way in.
 */
#include "site/src/request_log.h"

#include <chrono>
#include <ctime>

namespace olvane::site {

namespace {

std::string utcNow() {
  auto now = std::chrono::system_clock::now();
  auto seconds = std::chrono::system_clock::to_time_t(now);
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  // gmtime_r fills our own `parts`; gmtime would share one buffer between threads, and write() may
  // run on several.
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(millis));
  return text;
}

// A field of the line: escaped, and "-" for nothing, so that every line has as many.
std::string field(std::string_view text) {
  return text.empty() ? std::string("-") : escapedForLog(text);
}

}  // namespace

std::string escapedForLog(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, 0xC3 would be negative and print as ffffffc3; as an unsigned byte it
    // gives \xc3.
    auto byte = static_cast<unsigned char>(c);
    // The space is escaped too, as \x20, because spaces separate the fields.
    if (byte > 0x20 && byte < 0x7f && c != '\\') {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    }
  }
  return out;
}

std::string logLine(std::string_view time, const LoggedRequest& request) {
  constexpr size_t kPathAtMost = 200;
  std::string_view path = request.target.substr(0, request.target.find('?'));
  // Cut before escaping, so no \xNN is split; 200 bytes can still show as 800 characters.
  std::string shown = field(path.substr(0, kPathAtMost));
  if (path.size() > kPathAtMost) shown += "…";
  double ms = std::chrono::duration<double, std::milli>(request.took).count();
  char figures[64];
  std::snprintf(figures, sizeof figures, " %d %zuB %.1fms\n", request.status, request.bodyBytes,
                ms);
  return std::string(time) + " " + field(request.client) + " " + field(request.method) + " " +
         shown + figures;
}

std::string_view RequestLog::client(const ClientAddress& peer, std::string_view realIp) const {
  // Only a loopback peer may name another address: from elsewhere, the field is whatever the
  // client chose to write.
  if (behindProxy_ && !realIp.empty() && isLoopback(peer.text)) return realIp;
  return peer.text;
}

void RequestLog::write(const LoggedRequest& request) {
  if (file_ == nullptr) return;
  std::string line = logLine(utcNow(), request);
  std::lock_guard lock(mutex_);
  std::fputs(line.c_str(), file_);
  std::fflush(file_);
}

}  // namespace olvane::site

#include "site/src/server.h"

#include <httplib.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>

#include "site/src/gate.h"
#include "site/src/listener.h"
#include "site/src/request_stream.h"
#include "site/src/tls_context.h"

namespace olvane::site {

namespace {

thread_local std::chrono::steady_clock::time_point requestStart;

HttpRequest toSiteRequest(const httplib::Request& request) {
  HttpRequest out;
  out.method = request.method;
  out.target = request.target;
  out.body = request.body;
  out.remoteAddress = request.remote_addr;
  for (const auto& [name, value] : request.headers) out.headers.emplace_back(name, value);
  return out;
}

void fillResponse(const HttpResponse& from, httplib::Response& to) {
  to.status = from.status;
  for (const auto& [name, value] : from.headers) to.headers.emplace(name, value);
  if (!from.filePath.empty()) {
    auto file = std::make_shared<std::ifstream>(from.filePath, std::ios::binary);
    file->seekg(0, std::ios::end);
    auto size = static_cast<size_t>(file->tellg());
    to.set_content_provider(
        size, from.contentType, [file](size_t offset, size_t length, httplib::DataSink& sink) {
          char buffer[64 * 1024];
          file->seekg(static_cast<std::streamoff>(offset));
          file->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
          auto got = file->gcount();
          if (got <= 0) return false;
          sink.write(buffer, static_cast<size_t>(got));
          return true;
        });
  } else if (!from.body.empty() || !from.contentType.empty()) {
    to.set_content(from.body, from.contentType.c_str());
  }
}

std::string utcNow() {
  auto now = std::chrono::system_clock::now();
  auto seconds = std::chrono::system_clock::to_time_t(now);
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(millis));
  return text;
}

// The server library's handling of one request, on a stream of our own: the gate has
// already received the whole request, and the stream bounds the answer's writes.
class Answerer : public httplib::Server {
 public:
  // The library streams a file only while it believes it has a listening socket: it
  // is shown the gate's, which it never uses.
  explicit Answerer(int listener) { svr_sock_ = listener; }

  bool answer(httplib::Stream& stream, bool closeAfter, bool& clientAskedToClose) {
    return process_request(stream, closeAfter, clientAskedToClose, [](httplib::Request&) {});
  }
};

// The site's routes, its short refusals and the request log on the library's server.
void configure(Answerer& server, Site& site, std::FILE* log) {
  server.set_keep_alive_max_count(10'000);

  auto handler = [&site](const httplib::Request& request, httplib::Response& response) {
    fillResponse(site.handle(toSiteRequest(request)), response);
  };
  // Every method goes to the site's own router, which reads the raw target.
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Refusals made by the library itself (a body over the limit, a bad request)
  // get the site's own short answer.
  httplib::Server::HandlerWithResponse refused = [&site](const httplib::Request& request,
                                                         httplib::Response& response) {
    if (!response.body.empty() || response.content_provider_) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    HttpResponse answer = site.refusedEarly(toSiteRequest(request), response.status);
    fillResponse(answer, response);
    return httplib::Server::HandlerResponse::Handled;
  };
  server.set_error_handler(refused);
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("Erreur interne du site.", "text/plain; charset=utf-8");
      });

  if (log == nullptr) return;
  auto logMutex = std::make_shared<std::mutex>();
  server.set_logger([log, logMutex](const httplib::Request& request,
                                    const httplib::Response& response) {
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart)
            .count();
    std::string path = request.target.substr(0, request.target.find('?'));
    if (path.size() > 200) path = path.substr(0, 200) + "…";
    // A file is streamed, so its size is the length it was announced with.
    size_t bytes = response.content_provider_ ? response.content_length_ : response.body.size();
    std::string line = utcNow() + " " + request.remote_addr + " " + request.method + " " + path +
                       " " + std::to_string(response.status) + " " + std::to_string(bytes) + "B " +
                       std::to_string(ms).substr(0, std::to_string(ms).find('.') + 2) + "ms\n";
    std::lock_guard lock(*logMutex);
    std::fputs(line.c_str(), log);
    std::fflush(log);
  });
}

// Raises the limit on open files to the most allowed, and says how many connections
// fit in it beside the database, the served files and the process's own.
size_t connectionBudget() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 256;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  getrlimit(RLIMIT_NOFILE, &files);
  constexpr rlim_t kKept = 128;
  return files.rlim_cur > 2 * kKept ? static_cast<size_t>(files.rlim_cur - kKept) : kKept;
}

}  // namespace

Result<Done> serve(Site& site, const ListenOptions& options, std::FILE* log,
                   const std::function<void(int port)>& ready, std::function<void()>& stop) {
  TlsContext tls;
  if (!options.certFile.empty()) {
    auto loaded = loadTlsContext(options.certFile, options.keyFile);
    if (!loaded) return Failure{loaded.error()};
    tls = std::move(loaded.value());
  }
  auto listening = listenOn(options.address, options.port);
  if (!listening) return Failure{listening.error()};
  const Listener& listener = *listening;
  ConnectionLimits limits = options.limits;
  limits.maxConnections = connectionBudget();
  Answerer answerer(listener.socket);
  configure(answerer, site, log);
  answerer.set_payload_max_length(limits.maxBodyBytes);
  // Told to clients in the Keep-Alive header.
  answerer.set_keep_alive_timeout(std::chrono::ceil<std::chrono::seconds>(limits.head).count());
  httplib::ThreadPool workers(static_cast<size_t>(options.threads));
  auto answer = [&answerer, &limits](Connection& connection, const RequestFrame& frame, bool last) {
    size_t bytes = frame.headBytes + frame.bodyBytes;
    bool closeAfter = last || frame.bodyTooLarge;
    bool clientAskedToClose = false;
    RequestStream stream(connection, bytes, limits);
    bool answered = answerer.answer(stream, closeAfter, clientAskedToClose);
    bool sent = stream.finish() && answered;
    connection.consume(bytes);
    return sent && !closeAfter && !clientAskedToClose;
  };
  {
    Gate gate(
        listener.socket, tls.get(), limits,
        [&workers](std::function<void()> job) { workers.enqueue(std::move(job)); }, answer);
    stop = [&gate] { gate.stop(); };
    ready(listener.port);
    gate.run();
    // Every connection is back; the workers end before the gate goes.
    workers.shutdown();
  }
  return Done{};
}

}  // namespace olvane::site

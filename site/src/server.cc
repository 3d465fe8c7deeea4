#include "site/src/server.h"

#include <httplib.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "site/src/files.h"
#include "site/src/gate.h"
#include "site/src/listener.h"
#include "site/src/request_stream.h"
#include "site/src/tls_context.h"

namespace olvane::site {

namespace {

// What answering one request needs beside what the library reads, on the worker
// that answers it.
struct Exchange {
  // The Range field, kept from the library (libraryHead) for the site's files.
  std::string range;
  // The site's answer takes ranges: it is a file.
  bool takesRanges = false;
  // The answer as the library wrote it, for the log.
  int status = 0;
  size_t bodyBytes = 0;
};

thread_local Exchange* exchange = nullptr;

// Makes `current` the worker's exchange while it lives.
class ExchangeScope {
 public:
  explicit ExchangeScope(Exchange& current) { exchange = &current; }
  ~ExchangeScope() { exchange = nullptr; }
  ExchangeScope(const ExchangeScope&) = delete;
  ExchangeScope& operator=(const ExchangeScope&) = delete;
};

HttpRequest toSiteRequest(const httplib::Request& request) {
  HttpRequest out;
  out.method = request.method;
  out.target = request.target;
  out.body = request.body;
  out.remoteAddress = request.remote_addr;
  for (const auto& [name, value] : request.headers) out.headers.emplace_back(name, value);
  if (!exchange->range.empty()) out.headers.emplace_back("Range", exchange->range);
  return out;
}

// `part`: of a file answer, the part to send (kPart), or all of it.
void fillResponse(const HttpResponse& from, httplib::Response& to, const ByteRange& part = {}) {
  to.status = from.status;
  for (const auto& [name, value] : from.headers) to.headers.emplace(name, value);
  if (!from.filePath.empty()) {
    auto file = std::make_shared<std::ifstream>(from.filePath, std::ios::binary);
    file->seekg(0, std::ios::end);
    auto size = static_cast<size_t>(file->tellg());
    bool ranged = part.kind == ByteRange::Kind::kPart;
    size_t first = ranged ? part.first : 0;
    to.set_content_provider(
        ranged ? part.length : size, from.contentType,
        [file, first](size_t offset, size_t length, httplib::DataSink& sink) {
          char buffer[64 * 1024];
          file->seekg(static_cast<std::streamoff>(first + offset));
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

// The site's routes and its short refusals on the library's server.
void configure(Answerer& server, Site& site) {
  server.set_keep_alive_max_count(10'000);

  auto handler = [&site](const httplib::Request& request, httplib::Response& response) {
    HttpRequest asked = toSiteRequest(request);
    HttpResponse answer = site.handle(asked);
    auto part = answerRange(asked, answer);
    exchange->takesRanges = !answer.filePath.empty();
    fillResponse(answer, response, part);
  };
  // Every method goes to the site's own router, which reads the raw target.
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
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
  // The library offers ranges on the answer to every HEAD; only files take them.
  server.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
    if (!exchange->takesRanges) response.headers.erase("Accept-Ranges");
  });
  server.set_logger([](const httplib::Request&, const httplib::Response& response) {
    exchange->status = response.status;
    // A file is streamed, so its size is the length it was announced with.
    exchange->bodyBytes =
        response.content_provider_ ? response.content_length_ : response.body.size();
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

Result<Done> serve(Site& site, const ListenOptions& options, RequestLog& log,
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
  configure(answerer, site);
  answerer.set_payload_max_length(limits.maxBodyBytes);
  // Told to clients in the Keep-Alive header.
  answerer.set_keep_alive_timeout(std::chrono::ceil<std::chrono::seconds>(limits.head).count());
  httplib::ThreadPool workers(static_cast<size_t>(options.threads));
  auto answer = [&answerer, &limits, &log](Connection& connection, const RequestFrame& frame,
                                           bool last) {
    std::string_view received = connection.received();
    auto head = libraryHead(received.substr(0, frame.headBytes));
    Exchange current{std::move(head.range)};
    ExchangeScope scope(current);
    bool closeAfter = last || frame.closeAfter || frame.bodyTooLarge;
    bool clientAskedToClose = false;
    RequestStream stream(connection, std::move(head.text), frame.headBytes, frame.bodyBytes,
                         limits);
    bool answered = answerer.answer(stream, closeAfter, clientAskedToClose);
    bool sent = stream.finish() && answered;
    log.write({log.client(connection.client(), frame.realIp.of(received)),
               frame.method.of(received), frame.target.of(received), current.status,
               current.bodyBytes, Clock::now() - connection.requestStarted()});
    connection.consume(frame.headBytes + frame.bodyBytes);
    return sent && !closeAfter && !clientAskedToClose;
  };
  {
    Gate gate(
        listener.socket, tls.get(), limits,
        [&workers](std::function<void()> job) { workers.enqueue(std::move(job)); }, answer, log);
    stop = [&gate] { gate.stop(); };
    ready(listener.port);
    gate.run();
    // Every connection is back; the workers end before the gate goes.
    workers.shutdown();
  }
  return Done{};
}

}  // namespace olvane::site

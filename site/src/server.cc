#include "site/src/server.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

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

}  // namespace

std::string serve(Site& site, const ListenOptions& options, std::FILE* log,
                  const std::function<void(int port)>& ready, std::function<void()>& stop) {
  std::unique_ptr<httplib::Server> server;
  if (!options.certFile.empty()) {
    server =
        std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
  } else {
    server = std::make_unique<httplib::Server>();
  }
  if (!server->is_valid()) return "cannot load the certificate or key";

  int threads = options.threads;
  server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server->set_keep_alive_max_count(10'000);
  server->set_keep_alive_timeout(5);
  server->set_read_timeout(10);
  server->set_write_timeout(10);
  server->set_payload_max_length(kMaxBodyBytes);
  server->set_tcp_nodelay(true);

  auto handler = [&site](const httplib::Request& request, httplib::Response& response) {
    fillResponse(site.handle(toSiteRequest(request)), response);
  };
  // Every method goes to the site's own router, which reads the raw target.
  server->Get(".*", handler);
  server->Post(".*", handler);
  server->Put(".*", handler);
  server->Patch(".*", handler);
  server->Delete(".*", handler);
  server->Options(".*", handler);
  server->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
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
  server->set_error_handler(refused);
  server->set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("{\"error\":\"Erreur interne du site.\"}", "application/json");
      });

  auto logMutex = std::make_shared<std::mutex>();
  if (log != nullptr) {
    server->set_logger([log, logMutex](const httplib::Request& request,
                                       const httplib::Response& response) {
      double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart)
              .count();
      std::string path = request.target.substr(0, request.target.find('?'));
      if (path.size() > 200) path = path.substr(0, 200) + "…";
      // A file is streamed, so its size is the length it was announced with.
      size_t bytes = response.content_provider_ ? response.content_length_ : response.body.size();
      std::string line = utcNow() + " " + request.remote_addr + " " + request.method + " " + path +
                         " " + std::to_string(response.status) + " " + std::to_string(bytes) +
                         "B " + std::to_string(ms).substr(0, std::to_string(ms).find('.') + 2) +
                         "ms\n";
      std::lock_guard lock(*logMutex);
      std::fputs(line.c_str(), log);
      std::fflush(log);
    });
  }

  int port = options.port;
  if (port == 0) {
    port = server->bind_to_any_port(options.address);
    if (port < 0) return "cannot listen on " + options.address;
  } else if (!server->bind_to_port(options.address, port)) {
    return "cannot listen on " + options.address + " port " + std::to_string(port);
  }
  httplib::Server* running = server.get();
  // A stop asked for before the accept loop runs would be lost: wait for it first.
  stop = [running] {
    for (int i = 0; i < 10'000 && !running->is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    running->stop();
  };
  ready(port);
  server->listen_after_bind();
  return {};
}

}  // namespace olvane::site

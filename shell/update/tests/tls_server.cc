/*
 * Creates a throwaway certificate authority with the openssl command and runs an HTTPS server
 * whose certificate it signed. The constructor binds a loopback port and starts one thread, which
 * takes connections one after another, reads one request from each, and sends the reply prepared
 * for its path. The test thread and the server thread share the replies and the recorded requests
 * under a mutex. The waits for a new connection and for a stalled client to leave wake every 50 ms
 * to see whether the destructor has asked for the end.
 */
#include "tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "scratch.h"

namespace olvane::update::testing {

// The order matters: the authority signs itself first, then the server key and its request are
// made, and last the authority signs that request. The certificates last one day, so they are made
// anew for a run and not kept.
TestAuthority makeTestAuthority(const std::filesystem::path& folder) {
  TestAuthority files{folder / "authority.pem", folder / "server.pem", folder / "server.key"};
  auto at = [&](const char* name) { return (folder / name).string(); };
  // Clients compare an address in a URL with this entry of the certificate. It is given at the
  // signing step, through -extfile.
  writeFile(folder / "server.ext", "subjectAltName=IP:127.0.0.1\n");
  run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 "
      "-subj '/CN=Olvane test authority' -addext basicConstraints=critical,CA:TRUE "
      "-addext keyUsage=critical,keyCertSign -keyout " +
      at("authority.key") + " -out " + files.authority.string());
  run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1 "
      "-keyout " +
      files.key.string() + " -out " + at("server.csr"));
  run("openssl x509 -req -days 1 -in " + at("server.csr") + " -CA " + files.authority.string() +
      " -CAkey " + at("authority.key") + " -CAcreateserial -extfile " + at("server.ext") +
      " -out " + files.certificate.string());
  return files;
}

TlsServer::TlsServer(const TestAuthority& files) {
  // A client that stops reading early (a refused download) must not end the test
  // run through a write on its closed connection.
  signal(SIGPIPE, SIG_IGN);
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  context_ = context;
  if (SSL_CTX_use_certificate_chain_file(context, files.certificate.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, files.key.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("the test server cannot load its certificate");

  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks a free one; getsockname() below reads back which, for
  // url().
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the test server cannot listen on loopback");
  port_ = ntohs(address.sin_port);
  // Started last, because serve() uses the context and the listener at once.
  thread_ = std::thread([this] { serve(); });
}

// The thread must have ended before the listener is closed and the context freed, since it uses
// both until it leaves serve().
TlsServer::~TlsServer() {
  stopping_ = true;
  thread_.join();
  close(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

// May be called while the server runs; a second reply for the same path replaces the first.
void TlsServer::answer(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

// The path brings its own leading slash; an empty one gives the bare origin.
std::string TlsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy made under the lock, so the caller can read it while the server goes on
// recording.
std::vector<std::string> TlsServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TlsServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // A bare accept() would block until a client came and never notice stopping_.
    if (poll(&waiting, 1, 50) <= 0) continue;
    int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    handle(connection);
    close(connection);
  }
}

void TlsServer::waitForTheClientToLeave(int connection) {
  while (!stopping_) {
    pollfd open{connection, POLLIN, 0};
    if (poll(&open, 1, 50) != 0) return;  // closed, or a last word before closing
  }
}

void TlsServer::handle(int connection) {
  SSL* tls = SSL_new(static_cast<SSL_CTX*>(context_));
  SSL_set_fd(tls, connection);
  if (SSL_accept(tls) != 1) {  // a client that refused the certificate
    SSL_free(tls);
    return;
  }
  std::string request;
  char buffer[4096];
  // The request may arrive in several reads; the blank line ends its headers. No request body is
  // read.
  while (request.find("\r\n\r\n") == std::string::npos) {
    int read = SSL_read(tls, buffer, sizeof buffer);
    if (read <= 0) break;
    request.append(buffer, read);
  }
  // Skips the four characters of "GET " and takes all up to the next space. In "GET /a.zip
  // HTTP/1.1" that space is at 10, so 6 characters are taken: "/a.zip".
  std::string path = request.substr(4, request.find(' ', 4) - 4);
  Reply reply{404, "Not Found", "absent"};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // The reply is copied, so the lock is not held during a slow send. A path without a prepared
    // reply gets the 404.
    if (auto found = replies_.find(path); found != replies_.end()) reply = found->second;
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason +
                     "\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n";
  if (reply.announceLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  head += "\r\n";
  SSL_write(tls, head.data(), static_cast<int>(head.size()));
  // A stalled reply still announces its full length: with a body of 10 bytes and stallAfter 4, the
  // client is told 10 and receives 4.
  const std::size_t sent =
      std::min(reply.body.size(), reply.stallAfter.value_or(std::string::npos));
  // With 10 bytes to send and pieceBytes 4, the pieces are 4, 4 and 2 bytes. Without pieceBytes
  // the body goes out in one write.
  std::size_t piece = reply.pieceBytes ? reply.pieceBytes : std::max<std::size_t>(sent, 1);
  for (std::size_t at = 0; at < sent && !stopping_; at += piece) {
    auto part = reply.body.substr(at, std::min(piece, sent - at));
    // A client that gave up reading ends the reply.
    if (SSL_write(tls, part.data(), static_cast<int>(part.size())) <= 0) break;
    // Lets the client read the pieces apart.
    if (reply.pieceBytes) std::this_thread::sleep_for(reply.pieceGap);
  }
  if (reply.stallAfter) waitForTheClientToLeave(connection);
  // Tells the client that the stream ended on purpose, which matters when no length was announced.
  SSL_shutdown(tls);
  SSL_free(tls);
}

}  // namespace olvane::update::testing

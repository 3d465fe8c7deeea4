// A small HTTPS server on loopback for the updater's tests: it answers each path
// with a prepared response and records every request it reads. Its certificate
// comes from a certificate authority the test makes with openssl.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace olvane::update::testing {

struct Reply {
  int status = 200;
  std::string reason = "OK";
  std::string body;
  bool announceLength = true;             // without it the body ends when the connection closes
  std::size_t pieceBytes = 0;             // when set, the body is sent in pieces of this size
  std::chrono::milliseconds pieceGap{2};  // the pause after each piece
  // When set, only this much of the body is sent; then the server says nothing
  // more and holds the connection open until the client leaves.
  std::optional<std::size_t> stallAfter;
};

// The files of a certificate authority and of a server certificate for
// 127.0.0.1 that it signed.
struct TestAuthority {
  std::filesystem::path authority;
  std::filesystem::path certificate;
  std::filesystem::path key;
};

TestAuthority makeTestAuthority(const std::filesystem::path& folder);

class TlsServer {
 public:
  explicit TlsServer(const TestAuthority& files);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  void answer(const std::string& path, Reply reply);
  std::string url(const std::string& path) const;
  // The request lines and headers read so far, one text per request.
  std::vector<std::string> requests();

 private:
  void serve();
  void handle(int connection);
  void waitForTheClientToLeave(int connection);

  void* context_ = nullptr;  // SSL_CTX
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace olvane::update::testing

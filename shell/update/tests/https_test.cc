// The updater's requests against an HTTPS server on loopback, certified by an
// authority made for the test run.
#include "shell/update/https.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "scratch.h"
#include "tls_server.h"

namespace olvane::update {
namespace {

using ::testing::HasSubstr;
using testing::Reply;
using testing::Scratch;
using testing::TlsServer;

// Gives each test its own TLS server and an empty list of events, while the authority that
// certifies the servers is shared by the whole suite.
class Https : public ::testing::Test {
 protected:
  // Runs once, before the first test. The folder comes first because the authority's files are
  // made inside it.
  static void SetUpTestSuite() {
    scratch_ = new Scratch();
    files_ = new testing::TestAuthority(testing::makeTestAuthority(scratch_->path()));
  }
  // Released in the reverse order of their making, the authority before the folder that holds its
  // files.
  static void TearDownTestSuite() {
    delete files_;
    delete scratch_;
  }

  // The settings of a normal request: the agent's name, the test's authority and the usual package
  // limit. Tests that need a shorter limit or another authority change their own copy.
  HttpsSettings settings() const {
    return {"olvane-updater/0.4.1", files_->authority.string(), kMaxPackageBytes};
  }

  // Every event the download sent, as the page would receive it.
  Result<std::vector<std::uint8_t>> download(const std::string& path,
                                             const HttpsSettings& options) {
    // The events are stored as the JSON their record() gives, and add up over all the downloads of
    // one test.
    return downloadPackage(server_.url(path), options, [this](const ProgressEvent& event) {
      events_.push_back(event.record());
    });
  }

  static Scratch* scratch_;
  static testing::TestAuthority* files_;
  // Built anew for each test, from the shared authority, so the requests it has recorded are those
  // of that test.
  TlsServer server_{*files_};
  std::vector<nlohmann::json> events_;
};

Scratch* Https::scratch_ = nullptr;
testing::TestAuthority* Https::files_ = nullptr;

TEST_F(Https, FetchesTheManifestNamingTheUpdater) {
  server_.answer("/telechargements/maj.json", {200, "OK", R"({"version":"0.5.0"})"});
  auto body = fetchManifest({server_.url("/telechargements/maj.json")}, settings());
  ASSERT_TRUE(body) << body.error();
  // Two levels to check: the outer result says that the check went through, the inner optional
  // that there was a manifest to read.
  ASSERT_TRUE(*body);
  EXPECT_EQ(**body, R"({"version":"0.5.0"})");
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_THAT(requests[0], HasSubstr("GET /telechargements/maj.json HTTP/1.1\r\n"));
  EXPECT_THAT(requests[0], HasSubstr("\r\nAccept: application/json\r\n"));
  EXPECT_THAT(requests[0], HasSubstr("\r\nUser-Agent: olvane-updater/0.4.1\r\n"));
}

// A 204 is a successful check with nothing inside, unlike the failure a 500 gives in the next
// test.
TEST_F(Https, TakesStatus204AsNoUpdate) {
  server_.answer("/maj.json", {204, "No Content", ""});
  auto body = fetchManifest({server_.url("/maj.json")}, settings());
  ASSERT_TRUE(body) << body.error();
  EXPECT_FALSE(*body);
}

TEST_F(Https, FailsTheCheckWhenNoEndpointGivesAManifest) {
  server_.answer("/maj.json", {500, "Internal Server Error", "oops"});
  // The first endpoint answers with an error status and the second has no answer registered, so
  // the list runs out without a manifest.
  auto body = fetchManifest({server_.url("/maj.json"), server_.url("/absent.json")}, settings());
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error(), kNoValidManifest);
}

TEST_F(Https, RefusesPlainHttpWithoutSendingAnything) {
  auto body = fetchManifest({"http://127.0.0.1:1/maj.json"}, settings());
  ASSERT_FALSE(body);
  // The full text is compared so that a failed connection to this port cannot pass for the refusal
  // of the scheme.
  EXPECT_EQ(body.error(), "only https addresses are accepted, not http://127.0.0.1:1/maj.json");
  auto package = downloadPackage("http://127.0.0.1:1/p.zip", settings(), nullptr);
  ASSERT_FALSE(package);
  EXPECT_THAT(package.error(), HasSubstr("only https addresses are accepted"));
}

// Without the test's authority the server's certificate is trusted by nothing
// in the system store, and the check must fail with the transport's own text.
TEST_F(Https, RefusesAServerTheSystemDoesNotTrust) {
  server_.answer("/maj.json", {200, "OK", "{}"});
  auto options = settings();
  // The server and its answer stay as in the tests that succeed; just the authority is taken away,
  // so the failure can come from nothing else.
  options.testAuthorityFile.clear();
  auto body = fetchManifest({server_.url("/maj.json")}, options);
  ASSERT_FALSE(body);
  EXPECT_THAT(body.error(), HasSubstr("certificate"));
  EXPECT_FALSE(downloadPackage(server_.url("/maj.json"), options, nullptr));
}

TEST_F(Https, DownloadsReportingStartedProgressAndFinishedInOrder) {
  std::string package(100000, 'x');
  // The length is announced and the body goes out in pieces of 16384 bytes, so 100000 bytes take
  // seven pieces.
  server_.answer("/p.zip", {200, "OK", package, true, 16384});
  auto bytes = download("/p.zip", settings());
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), package);

  // One Started, at least one Progress and one Finished.
  ASSERT_GE(events_.size(), 3u);
  EXPECT_EQ(events_.front(),
            (nlohmann::json{{"event", "Started"}, {"data", {{"contentLength", 100000}}}}));
  EXPECT_EQ(events_.back(), (nlohmann::json{{"event", "Finished"}}));
  // How the transport groups the bytes is not fixed, so the number of Progress events is left open
  // and their lengths must add up to the package. The loop leaves out the first and last events,
  // which are checked above.
  std::size_t received = 0;
  for (std::size_t i = 1; i + 1 < events_.size(); ++i) {
    EXPECT_EQ(events_[i]["event"], "Progress");
    received += events_[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, package.size());
  EXPECT_THAT(server_.requests().at(0), HasSubstr("\r\nAccept: application/octet-stream\r\n"));
}

TEST_F(Https, AnnouncesAnUnknownSizeAsNull) {
  // The `false` leaves the length out of the answer. The download still succeeds, but Started has
  // no size to give.
  server_.answer("/p.zip", {200, "OK", "PK\x03\x04 package", false});
  ASSERT_TRUE(download("/p.zip", settings()));
  ASSERT_GE(events_.size(), 3u);
  EXPECT_TRUE(events_.front()["data"]["contentLength"].is_null());
}

// With no bytes there is no Started either, so whoever listens to these events must accept a
// Finished that comes alone.
TEST_F(Https, SendsOnlyFinishedForAnEmptyPackage) {
  server_.answer("/p.zip", {200, "OK", ""});
  auto bytes = download("/p.zip", settings());
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_TRUE(bytes->empty());
  EXPECT_EQ(events_, (std::vector<nlohmann::json>{{{"event", "Finished"}}}));
}

TEST_F(Https, FailsAMissingPackageWithItsStatusAndNoEvent) {
  auto bytes = download("/absent.zip", settings());
  ASSERT_FALSE(bytes);
  // The status line is part of the text, and the absence of events means that an error page's body
  // is not reported as a package being received.
  EXPECT_EQ(bytes.error(), "Download request failed with status: 404 Not Found");
  EXPECT_TRUE(events_.empty());
}

TEST_F(Https, StopsAPackageLargerThanTheBound) {
  auto options = settings();
  // Both answers below hold 5000 bytes, five times this limit. They differ in whether the server
  // says so beforehand, and must fail with the same text.
  options.maxPackageBytes = 1000;
  const char* expected = "the download is larger than the updater accepts (1000 bytes)";
  server_.answer("/announced.zip", {200, "OK", std::string(5000, 'x')});
  auto announced = download("/announced.zip", options);
  ASSERT_FALSE(announced);
  EXPECT_EQ(announced.error(), expected);
  // With no length announced, the limit can be noticed only by counting what arrives: in pieces of
  // 512 bytes, it is passed with the second one, at 1024.
  server_.answer("/unannounced.zip", {200, "OK", std::string(5000, 'x'), false, 512});
  auto unannounced = download("/unannounced.zip", options);
  ASSERT_FALSE(unannounced);
  EXPECT_EQ(unannounced.error(), expected);
}

// Runs `request` with a stop that comes after a bound far above every limit a
// test sets, so a request that would hang for ever ends as stopped, and fails
// the test, in place of hanging it.
template <typename Request>
auto bounded(HttpsSettings options, const Request& request) {
  // The request sees this flag through a pointer, so the flag has to outlive the request.
  // `options` is a copy, which keeps the pointer out of the caller's settings.
  std::atomic<bool> stop = false;
  options.stop = &stop;
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  // Waits for the answer or for 20 seconds, whichever comes first. The predicate covers both a
  // wake-up without cause and a request that ended before this thread began to wait.
  std::thread guard([&] {
    std::unique_lock lock(mutex);
    if (!answered.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) stop = true;
  });
  auto result = request(options);
  {
    // Set under the mutex, so that the change cannot fall between the guard's look at `done` and
    // its going to sleep, where the notification would be missed.
    std::lock_guard lock(mutex);
    done = true;
  }
  answered.notify_all();
  // The guard uses the mutex, the condition and both flags by reference, so it must have ended
  // before they go out of scope.
  guard.join();
  return result;
}

// A server that stops sending, half-way through a package or right after the
// manifest's headers, ends the request as a failure once the stall limit has
// passed with nothing: the banner can then say so.
TEST_F(Https, EndsARequestWhoseServerStopsSending) {
  const std::string body(100000, 'x');
  // The package stops after 40000 of its 100000 bytes, and the manifest below after none, though
  // both announce the full length.
  server_.answer("/p.zip", {200, "OK", body, true, 16384, {}, 40000});
  server_.answer("/maj.json", {200, "OK", body, true, 0, {}, 0});
  auto options = settings();
  // Far below the guard's 20 seconds, so it is this limit that ends the requests.
  options.stallLimit = std::chrono::milliseconds(500);

  auto package =
      bounded(options, [&](const HttpsSettings& limited) { return download("/p.zip", limited); });
  ASSERT_FALSE(package);
  EXPECT_EQ(package.error(), "the server sent nothing for 500 ms");
  // The events stop at a Progress: what did arrive was reported, but a download cut short must not
  // be announced as Finished.
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.front()["event"], "Started");
  EXPECT_EQ(events_.back()["event"], "Progress");

  auto manifest = bounded(options, [&](const HttpsSettings& limited) {
    return fetchManifest({server_.url("/maj.json")}, limited);
  });
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error(), "the server sent nothing for 500 ms");
}

// Bytes that keep coming, however slowly, keep a package going; the manifest,
// a few hundred bytes, has a deadline of its own for the whole request.
TEST_F(Https, HoldsOnlyTheManifestToADeadlineForTheWhole) {
  // Twelve bytes, one at a time with 100 ms between them, take more than a second in all. That is
  // past the manifest's 500 ms, while each pause stays well within the stall limit of 1000 ms, so
  // the same answer fails as a manifest and succeeds as a package.
  server_.answer("/trickle",
                 {200, "OK", std::string(12, 'x'), true, 1, std::chrono::milliseconds(100)});
  auto options = settings();
  options.stallLimit = std::chrono::milliseconds(1000);
  options.manifestDeadline = std::chrono::milliseconds(500);
  auto manifest = bounded(options, [&](const HttpsSettings& limited) {
    return fetchManifest({server_.url("/trickle")}, limited);
  });
  ASSERT_FALSE(manifest);
  // The transport's text for the deadline of the whole, not the "sent nothing" text of the stall
  // limit.
  EXPECT_THAT(manifest.error(), HasSubstr("Operation timed out"));
  auto package =
      bounded(options, [&](const HttpsSettings& limited) { return download("/trickle", limited); });
  ASSERT_TRUE(package) << package.error();
  EXPECT_EQ(package->size(), 12u);
}

// A server that takes the connection and never answers, not even the TLS
// handshake.
class SilentServer {
 public:
  // The port is left at zero, so the system picks a free one and getsockname reads it back for the
  // address. There is no call to accept: the system completes the TCP connection by itself from
  // the listen queue, after which the client's handshake waits for an answer that does not come.
  SilentServer() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("the silent server cannot listen on loopback");
    url_ = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/maj.json";
  }
  ~SilentServer() { close(listener_); }
  // The destructor closes the socket, so a copy would close the same descriptor a second time.
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  const std::string& url() const { return url_; }

 private:
  // Opened before the constructor's body runs, which binds it and listens on it.
  int listener_ = socket(AF_INET, SOCK_STREAM, 0);
  std::string url_;
};

// The transport's own words for a connection that took too long.
const auto kTimedOut = ::testing::AnyOf(HasSubstr("timeout"), HasSubstr("timed out"));

TEST(HttpsDeadline, EndsARequestWhoseServerNeverCompletesTheConnection) {
  SilentServer silent;
  HttpsSettings options{"olvane-updater/0.4.1", "", kMaxPackageBytes};
  // Covers the handshake as well as the TCP connection, since the latter succeeds with this
  // server. The manifest and the package are both held to it.
  options.connectDeadline = std::chrono::milliseconds(300);
  auto manifest = bounded(options, [&](const HttpsSettings& limited) {
    return fetchManifest({silent.url()}, limited);
  });
  ASSERT_FALSE(manifest);
  EXPECT_THAT(manifest.error(), kTimedOut);
  auto package = bounded(options, [&](const HttpsSettings& limited) {
    return downloadPackage(silent.url(), limited, nullptr);
  });
  ASSERT_FALSE(package);
  EXPECT_THAT(package.error(), kTimedOut);
}

// The same server while the game closes: the request ends at once, well before
// any deadline.
TEST(HttpsStop, EndsARequestThatHangsSoonAfterTheGameCloses) {
  SilentServer silent;
  std::atomic<bool> stop = false;
  HttpsSettings settings{"olvane-updater/0.4.1", "", kMaxPackageBytes, &stop};
  // The flag is raised while the manifest's request is hanging, and is already up when the
  // package's request begins. The two calls therefore check both a stop in mid-request and one
  // that came before it.
  std::thread closing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  auto started = std::chrono::steady_clock::now();
  auto manifest = fetchManifest({silent.url()}, settings);
  auto package = downloadPackage(silent.url(), settings, nullptr);
  auto waited = std::chrono::steady_clock::now() - started;
  // Joined before any ASSERT, because a failed one returns from the test, and destroying a thread
  // that has not been joined ends the process.
  closing.join();

  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error(), kStopped);
  ASSERT_FALSE(package);
  EXPECT_EQ(package.error(), kStopped);
  // A wide margin above the 300 ms, so a slow machine does not fail the test. It covers both
  // requests together.
  EXPECT_LT(waited, std::chrono::seconds(10));
}

}  // namespace
}  // namespace olvane::update

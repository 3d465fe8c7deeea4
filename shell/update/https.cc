/*
 * Fetches the update manifest and the package over HTTPS with libcurl. Both public functions go
 * through `get`, which blocks its caller while libcurl calls back into a Transfer on the stack;
 * that object collects the body, enforces the size bound, reports progress and watches for a stop
 * or a stall. When it ends a request it records its own failure, which takes precedence over
 * libcurl's code. An HTTP error status is not a failure to `get`: each caller judges the status
 * itself.
 */
#include "https.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

namespace olvane::update {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// libcurl's global set-up must come before its other calls; call_once makes simultaneous first
// requests wait until it is done.
void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isHttps(const std::string& url) {
  return url.size() > 8 && std::equal(url.begin(), url.begin() + 8, "https://",
                                      [](char a, char b) { return std::tolower(a) == b; });
}

Failure notHttps(const std::string& url) {
  return Failure{"only https addresses are accepted, not " + url};
}

const char* reasonPhrase(long status) {
  switch (status) {
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 408:
      return "Request Timeout";
    case 410:
      return "Gone";
    case 413:
      return "Payload Too Large";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return nullptr;
  }
}

// A status without a known phrase gives the number alone: 404 becomes "404 Not Found", 418 just
// "418".
std::string statusText(long status) {
  const char* reason = reasonPhrase(status);
  return std::to_string(status) + (reason ? std::string(" ") + reason : "");
}

bool isSuccess(long status) { return status >= 200 && status <= 299; }

// One GET in progress: the body collected in memory up to a bound, the
// progress events of a successful response, and the watch for a server that
// has gone quiet.
struct Transfer {
  CURL* curl = nullptr;
  std::size_t maxBytes = 0;
  const ProgressSink* progress = nullptr;
  const std::atomic<bool>* stop = nullptr;
  std::chrono::milliseconds stallLimit{};
  std::vector<std::uint8_t> body;
  bool started = false;
  std::optional<Failure> failure;  // why the transfer was stopped
  curl_off_t received = 0;
  // The clock starts with the object, so the stall limit also covers connecting and waiting for
  // the first byte.
  std::chrono::steady_clock::time_point lastArrival = std::chrono::steady_clock::now();

  long status() const {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  std::optional<std::uint64_t> announcedLength() const {
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // libcurl reports -1 when the server announced no length.
    if (length < 0) return std::nullopt;
    return static_cast<std::uint64_t>(length);
  }

  // Returns false to stop the transfer.
  bool take(const char* data, std::size_t size) {
    // An error page is neither kept nor reported.
    if (!isSuccess(status())) return true;
    // Tested before the bytes are added, so the body never exceeds the bound, even when no length
    // was announced. With a bound of 10 and 8 bytes held, a chunk of 2 is taken and one of 3 stops
    // the transfer.
    if (body.size() + size > maxBytes) {
      failure = Failure{"the download is larger than the updater accepts (" +
                        std::to_string(maxBytes) + " bytes)"};
      return false;
    }
    body.insert(body.end(), data, data + size);
    // The pointer is null for a manifest, and the sink itself may be empty.
    if (progress && *progress) {
      // Sent with the first chunk, so a successful response without a body reports no start.
      if (!started) (*progress)({ProgressEvent::Kind::kStarted, announcedLength(), 0});
      (*progress)({ProgressEvent::Kind::kProgress, std::nullopt, size});
    }
    started = true;
    return true;
  }

  // Returns false to stop the transfer: the game is closing, or no byte of the
  // body has arrived for the stall limit.
  bool tick(curl_off_t downloaded) {
    if (stop && stop->load()) {
      failure = Failure{kStopped};
      return false;
    }
    auto now = std::chrono::steady_clock::now();
    // `received` is the count seen at the previous tick; any change restarts the stall clock. With
    // a limit of 5000 ms, ticks that show the same count for 5 seconds end the transfer.
    if (downloaded != received) {
      received = downloaded;
      lastArrival = now;
    } else if (now - lastArrival >= stallLimit) {
      failure =
          Failure{"the server sent nothing for " + std::to_string(stallLimit.count()) + " ms"};
      return false;
    }
    return true;
  }
};

// libcurl passes an element size of 1, so the second number is the byte count. Returning fewer
// bytes than were offered makes it abort.
std::size_t onBody(char* data, std::size_t, std::size_t size, void* transfer) {
  return static_cast<Transfer*>(transfer)->take(data, size) ? size : 0;
}

// libcurl calls this about once a second even while nothing arrives, so a
// request that hangs still sees the stop and the stall limit.
int onTick(void* transfer, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) {
  // Any value but 0 makes libcurl abort the transfer.
  return static_cast<Transfer*>(transfer)->tick(downloaded) ? 0 : 1;
}

struct Response {
  long status = 0;
  std::vector<std::uint8_t> body;
};

// Runs a GET, ended after `deadline` unless it is zero; a failure carries the
// transport's own text.
Result<Response> get(const std::string& url, const char* accept, const HttpsSettings& settings,
                     std::size_t maxBytes, std::chrono::milliseconds deadline,
                     const ProgressSink* progress) {
  if (!isHttps(url)) return notHttps(url);
  initialiseOnce();
  Curl curl(curl_easy_init());
  if (!curl) return Failure{"the HTTPS client could not start"};
  // libcurl keeps the pointer and does not copy the list, so it must live until the transfer is
  // over.
  HeaderList headers(curl_slist_append(nullptr, (std::string("Accept: ") + accept).c_str()));
  char error[CURL_ERROR_SIZE] = "";
  Transfer transfer;
  transfer.curl = curl.get();
  transfer.maxBytes = maxBytes;
  transfer.progress = progress;
  transfer.stop = settings.stop;
  transfer.stallLimit = settings.stallLimit;

  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
  // isHttps sees only the first address; this keeps a redirect from leading to plain http.
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
  // Replaces the default authorities with the given file; the certificate and host name are still
  // verified.
  if (!settings.testAuthorityFile.empty())
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, settings.testAuthorityFile.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, settings.userAgent.c_str());
  // Keeps libcurl from using signals for its timeouts, which do not go well with several threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
  // Refuses at once a body announced larger than the bound.
  curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings.connectDeadline.count()));
  // Zero means no limit to libcurl, which is what downloadPackage relies on.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(deadline.count()));
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, onTick);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
  // The progress callback is off by default; without this line onTick would not run, and neither a
  // stop nor a stall would be noticed.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);

  CURLcode code = curl_easy_perform(curl.get());
  // Comes first because libcurl would only say that a callback aborted the transfer, not why.
  if (transfer.failure) return *transfer.failure;
  if (code == CURLE_FILESIZE_EXCEEDED)
    return Failure{"the download is larger than the updater accepts (" + std::to_string(maxBytes) +
                   " bytes)"};
  // The buffer holds details of this request when libcurl wrote any; otherwise the general text
  // for the code is used.
  if (code != CURLE_OK) return Failure{error[0] ? error : curl_easy_strerror(code)};
  // An error status such as 404 arrives here too, with an empty body, since `take` dropped the
  // error page.
  return Response{transfer.status(), std::move(transfer.body)};
}

}  // namespace

// Turns the event into the JSON record; an unknown length becomes null, not a missing field.
nlohmann::json ProgressEvent::record() const {
  switch (kind) {
    case Kind::kStarted:
      return {
          {"event", "Started"},
          {"data", {{"contentLength", contentLength ? nlohmann::json(*contentLength) : nullptr}}}};
    case Kind::kProgress:
      return {{"event", "Progress"}, {"data", {{"chunkLength", chunkLength}}}};
    case Kind::kFinished:
      break;
  }
  return {{"event", "Finished"}};
}

// Asks the endpoints in order and stops at the first one that settles the matter: a 2xx status
// gives the manifest text, 204 an empty optional.
Result<std::optional<std::string>> fetchManifest(const std::vector<std::string>& endpoints,
                                                 const HttpsSettings& settings) {
  std::optional<Failure> transportFailure;
  for (const auto& endpoint : endpoints) {
    auto response = get(endpoint, "application/json", settings, kMaxManifestBytes,
                        settings.manifestDeadline, nullptr);
    if (!response) {
      // A later transport failure replaces an earlier one, so the last is the one reported.
      transportFailure = Failure{response.error()};
      continue;
    }
    // Must come before the general success test, which would turn 204 into an empty manifest text.
    if (response->status == 204) return std::optional<std::string>();
    if (isSuccess(response->status))
      return std::optional<std::string>(std::in_place, response->body.begin(),
                                        response->body.end());
  }
  // Error statuses leave no trace: after a 404, a failed connection and a 500, the connection's
  // failure is returned. The general message is left for when no transport failed, or the list is
  // empty.
  return transportFailure.value_or(Failure{kNoValidManifest});
}

Result<std::vector<std::uint8_t>> downloadPackage(const std::string& url,
                                                  const HttpsSettings& settings,
                                                  const ProgressSink& progress) {
  // No deadline on the whole: a package may take long on a slow but live line.
  auto response = get(url, "application/octet-stream", settings, settings.maxPackageBytes,
                      std::chrono::milliseconds::zero(), &progress);
  // A stop, a stall or an oversized package ends here, possibly after progress was reported but
  // without the finishing event.
  if (!response) return Failure{response.error()};
  if (!isSuccess(response->status))
    return Failure{"Download request failed with status: " + statusText(response->status)};
  // Sent only once the whole body is held and the status is known to be good.
  if (progress) progress({ProgressEvent::Kind::kFinished, std::nullopt, 0});
  return std::move(response->body);
}

}  // namespace olvane::update

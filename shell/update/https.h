// The updater's two requests, over HTTPS only, with certificates checked
// against the system's trust store. Nothing here can turn those checks off.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace olvane::update {

// A manifest is a few hundred bytes; anything near this is not one.
inline constexpr std::size_t kMaxManifestBytes = 1 << 20;
// The package is held whole in memory until its signature has been checked, so
// a hostile or broken server must not be able to make it grow without end. A
// release is a few megabytes; this leaves room for many years of growth.
inline constexpr std::size_t kMaxPackageBytes = std::size_t{256} << 20;

// Every request ends by itself, so a server that stops answering shows the
// player a failure to retry or dismiss in place of a banner waiting for ever.
// A server that is up completes the connection and its TLS handshake within
// seconds even on a poor line.
inline constexpr std::chrono::milliseconds kConnectDeadline = std::chrono::seconds(20);
// A live line, however slow, delivers something within this time; a package
// may take as long as it needs as long as its bytes keep coming.
inline constexpr std::chrono::milliseconds kStallLimit = std::chrono::seconds(30);
// The manifest is a few hundred bytes: past this, whole, the check gives up.
// It leaves room for a slow connection and a slow answer after it.
inline constexpr std::chrono::milliseconds kManifestDeadline = std::chrono::seconds(60);

struct HttpsSettings {
  std::string userAgent;
  // Certificate authorities to trust in place of the system's; only tests set
  // it, to reach a server certified by an authority they made.
  std::string testAuthorityFile;
  std::size_t maxPackageBytes = kMaxPackageBytes;
  // When set, a request ends soon after it turns true: the game is closing and
  // nobody waits for the answer any more.
  const std::atomic<bool>* stop = nullptr;
  // Tests shorten these to see a hang end within a second or two.
  std::chrono::milliseconds connectDeadline = kConnectDeadline;
  std::chrono::milliseconds stallLimit = kStallLimit;
  std::chrono::milliseconds manifestDeadline = kManifestDeadline;
};

inline constexpr const char* kStopped = "the request was stopped as the game closed";
inline constexpr const char* kNoValidManifest =
    "Could not fetch a valid release JSON from the remote";

// The manifest's body from the first endpoint that gives one; none when an
// endpoint answers 204 (no update).
Result<std::optional<std::string>> fetchManifest(const std::vector<std::string>& endpoints,
                                                 const HttpsSettings& settings);

struct ProgressEvent {
  enum class Kind { kStarted, kProgress, kFinished };
  Kind kind;
  std::optional<std::uint64_t> contentLength;  // kStarted
  std::size_t chunkLength = 0;                 // kProgress

  // The record the page's callback receives: {event, data}.
  nlohmann::json record() const;
};

using ProgressSink = std::function<void(const ProgressEvent&)>;

// The whole package, in memory. "Started" comes with the first chunk, then
// "Progress" for every chunk, then "Finished" once the body is complete.
Result<std::vector<std::uint8_t>> downloadPackage(const std::string& url,
                                                  const HttpsSettings& settings,
                                                  const ProgressSink& progress);

}  // namespace olvane::update

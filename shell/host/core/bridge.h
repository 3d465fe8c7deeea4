// The host side of the bridge: one request in, one answer out. The platform layer
// turns a page message into `dispatch` and the answer into the page's promise;
// what a request may do to the window or the desktop goes through the two
// interfaces below, so the rules can be checked without a display.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "grant.h"

namespace olvane::host {

class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual bool exists(std::string_view label) const = 0;
  virtual void minimize(std::string_view label) = 0;
  virtual void toggleMaximize(std::string_view label) = 0;
  virtual void close(std::string_view label) = 0;
  // Moves the window with the pointer, from the press the page just received.
  virtual void startDragging(std::string_view label) = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Hands an address to the desktop's default handler; the handler's error text
  // when it refuses.
  virtual std::optional<std::string> openAddress(std::string_view address) = 0;
  // Queues the end of the event loop as a relaunch.
  virtual void requestRelaunch() = 0;
};

// Resolves with `value`, or rejects with `error` when `ok` is false.
struct Answer {
  bool ok = true;
  nlohmann::json value;
  std::string error;

  static Answer done() { return {}; }
  static Answer refused(std::string text) { return {false, nullptr, std::move(text)}; }
};

struct BridgeHost {
  const Grant& grant;
  std::string_view invokeKey;
  WindowControl& windows;
  Desktop& desktop;
};

// `message` is the JSON text the page posted: {"key", "op", "label"?, "url"?}.
// `pageAddress` is the address of the page that sent it, as the host sees it.
Answer dispatch(const BridgeHost& host, std::string_view message, std::string_view pageAddress);

}  // namespace olvane::host

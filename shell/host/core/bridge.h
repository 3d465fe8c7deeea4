// The host side of the bridge: one request in, one answer out. The platform layer
// turns a page message into `dispatch` and the answer into the page's promise;
// what a request may do to the window or the desktop goes through the two
// interfaces below, so the rules can be checked without a display.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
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
  // Asks the window manager for the window's menu at the press the page just
  // received; nothing where the window manager has no such menu.
  virtual void showMenu(std::string_view label) = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Hands an address to the desktop's default handler; the handler's error text
  // when it refuses.
  virtual Result<Done> openAddress(std::string_view address) = 0;
  // Queues the end of the event loop as a relaunch.
  virtual void requestRelaunch() = 0;
};

// What settles the page's promise: it resolves with the value, or rejects with
// the failure's text.
using Answer = Result<nlohmann::json>;

inline Answer resolved(nlohmann::json value = nullptr) { return value; }
inline Answer refused(std::string text) { return Failure{std::move(text)}; }

// Settles the page's promise; called once, on the thread that runs the bridge.
using Reply = std::function<void(const Answer&)>;

// The updater's operations take network and disk time, so each one answers
// later through its `reply`.
class Updates {
 public:
  virtual ~Updates() = default;
  // None, or the found release's description with its handle `rid`.
  virtual void check(Reply reply) = 0;
  // Starts downloading and installing the release found under `handle`, and
  // answers with the job whose progress `nextEvents` reports.
  virtual void downloadAndInstall(int handle, Reply reply) = 0;
  // The job's progress records not yet given, once there are some or the job
  // has ended: {"events": [...], "done": bool}. A job that failed rejects with
  // its failure once its records are given.
  virtual void nextEvents(int job, Reply reply) = 0;
};

struct BridgeHost {
  const Grant& grant;
  std::string_view invokeKey;
  WindowControl& windows;
  Desktop& desktop;
  Updates* updates = nullptr;  // none in a program built without the updater
};

// `message` is the JSON text the page posted: {"key", "op", "label"?, "url"?,
// "rid"?, "job"?}. `pageAddress` is the address of the page that sent it, as
// the host sees it. The updater's operations answer later through `reply` and
// return nothing.
std::optional<Answer> dispatch(const BridgeHost& host, std::string_view message,
                               std::string_view pageAddress, const Reply& reply = nullptr);

}  // namespace olvane::host

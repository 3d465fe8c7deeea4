/*
 * Decides whether a page's message may act, then carries it out through the interfaces in
 * BridgeHost. dispatch parses the message, checks the page's origin, the invoke key and the grant
 * in that order, and only then routes the operation by its name. Window, address and relaunch
 * requests are answered by the return value. Updater requests that pass their checks return
 * nullopt and leave the answer to `reply`. Nothing is kept here between calls, so each message
 * carries its own key.
 */
#include "bridge.h"

#include <charconv>

#include "invoke_key.h"
#include "page_origin.h"
#include "scope.h"

namespace olvane::host {

namespace {

// What a refusal repeats of the request: enough to recognise it, never the
// whole of a request that may be megabytes long.
constexpr size_t kEchoLimit = 200;

// The limit counts bytes, and the cut moves back to a lead byte: with a two-byte character at 199
// and 200, the text kept is 199 bytes long, plus the "…".
std::string echo(std::string_view text) {
  if (text.size() <= kEchoLimit) return std::string(text);
  size_t cut = kEchoLimit;
  // Not inside a UTF-8 character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…";
}

// A field of another type counts as missing, so a handle sent as a JSON number is refused.
std::optional<std::string> textField(const nlohmann::json& request, const char* name) {
  auto it = request.find(name);
  if (it == request.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Answer windowOperation(const BridgeHost& host, const std::string& op,
                       const nlohmann::json& request) {
  auto label = textField(request, "label");
  if (!label) return refused(op + " needs a window label");
  // Past this test the label equals the granted one, so the next refusal can repeat it uncut.
  if (*label != host.grant.windowLabel) {
    return refused(op + " not allowed on window " + echo(*label));
  }
  if (!host.windows.exists(*label)) {
    return refused(op + " failed: window " + *label + " no longer exists");
  }
  if (op == "window.minimize") {
    host.windows.minimize(*label);
  } else if (op == "window.toggleMaximize") {
    host.windows.toggleMaximize(*label);
  } else if (op == "window.close") {
    host.windows.close(*label);
  } else if (op == "window.showMenu") {
    host.windows.showMenu(*label);
  } else {
    // Every other granted "window." name lands here, so a new window operation needs its own
    // branch above.
    host.windows.startDragging(*label);
  }
  return resolved();
}

// A handle the host gave out: a positive integer, written as digits.
std::optional<int> handleField(const nlohmann::json& request, const char* name) {
  auto text = textField(request, name);
  if (!text || text->empty()) return std::nullopt;
  int handle = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), handle);
  // from_chars stops at the first character that is no digit, so the end test refuses "12x"; "-3"
  // parses and fails the sign test, and a number too large for int is an error.
  if (error != std::errc() || end != text->data() + text->size() || handle <= 0) {
    return std::nullopt;
  }
  return handle;
}

std::optional<Answer> updaterOperation(const BridgeHost& host, const std::string& op,
                                       const nlohmann::json& request, const Reply& reply) {
  // An empty `reply` is refused as well, since the operations below answer only through it.
  if (!host.updates || !reply) return refused(op + " not available");
  if (op == "updater.check") {
    host.updates->check(reply);
    return std::nullopt;
  }
  if (op == "updater.downloadAndInstall") {
    auto handle = handleField(request, "rid");
    if (!handle) return refused(op + " needs an update handle");
    host.updates->downloadAndInstall(*handle, reply);
    return std::nullopt;
  }
  auto job = handleField(request, "job");
  if (!job) return refused(op + " needs a job");
  host.updates->nextEvents(*job, reply);
  return std::nullopt;
}

}  // namespace

std::optional<Answer> dispatch(const BridgeHost& host, std::string_view message,
                               std::string_view pageAddress, const Reply& reply) {
  // Without exceptions, malformed text gives a discarded value, which is no object and is refused
  // by the next test.
  nlohmann::json request = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object()) return refused("invalid bridge request");
  auto op = textField(request, "op");
  if (!op) return refused("invalid bridge request");
  const std::string name = echo(*op);  // what the refusals call it

  if (!underOrigin(host.grant.origin, pageAddress)) {
    return refused(name + " not allowed from " + echo(originOf(pageAddress)));
  }
  auto key = textField(request, "key");
  if (!key || !sameInvokeKey(host.invokeKey, *key)) {
    return refused(name + " not allowed: wrong invoke key");
  }
  // The grant is asked about the full operation name; `name` may have been shortened.
  if (!grantAllows(host.grant, *op)) return refused(name + " not allowed");

  if (op->starts_with("window.")) return windowOperation(host, *op, request);
  if (*op == "opener.openUrl") {
    auto url = textField(request, "url");
    if (!url) return refused(*op + " needs an address");
    if (!addressInScope(*url)) return refused("Not allowed to open url " + echo(*url));
    if (auto opened = host.desktop.openAddress(*url); !opened) return refused(echo(opened.error()));
    return resolved();
  }
  if (*op == "process.relaunch") {
    host.desktop.requestRelaunch();
    return resolved();
  }
  if (op->starts_with("updater.")) return updaterOperation(host, *op, request, reply);
  // Reached by a name that the grant allows but no branch above handles.
  return refused(*op + " not available");
}

}  // namespace olvane::host

#include "scripts.h"

#include <nlohmann/json.hpp>

namespace olvane::host {

namespace {

// The page gets one frozen object. Every call is a promise that resolves with
// the host's answer or rejects with its failure text.
constexpr std::string_view kBridge = R"js(
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.olvane;
  const invoke = (op, fields) =>
    handler.postMessage(JSON.stringify(Object.assign({ key: KEY, op }, fields))).then(
      (value) => (value === null ? undefined : value),
      (failure) => {
        throw typeof failure === "string" ? failure : String((failure && failure.message) || failure);
      },
    );
  const label = LABEL;
  const bridge = Object.freeze({
    window: Object.freeze({
      label,
      minimize: () => invoke("window.minimize", { label }),
      toggleMaximize: () => invoke("window.toggleMaximize", { label }),
      close: () => invoke("window.close", { label }),
    }),
    opener: Object.freeze({ openUrl: (url) => invoke("opener.openUrl", { url: String(url) }) }),
    process: Object.freeze({ relaunch: () => invoke("process.relaunch", {}) }),
  });
  Object.defineProperty(window, "hostBridge", { value: bridge });

  // The title strip moves the window. The page marks it as the browsers do, with
  // "app-region: drag" (and "no-drag" on its buttons); this engine drops that
  // declaration, so the selectors are read from the page's own style text. A
  // data-app-region attribute marks an element as well.
  let marked = null;
  let markedFrom = -1;
  const markedSelectors = () => {
    const styles = document.querySelectorAll("style");
    if (marked && markedFrom === styles.length) return marked;
    marked = { drag: [], "no-drag": [] };
    markedFrom = styles.length;
    for (const style of styles) {
      const css = (style.textContent || "").replace(/\/\*[\s\S]*?\*\//g, "");
      for (const [, selector, body] of css.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
        const value = /(?:^|[;\s])(?:-webkit-)?app-region\s*:\s*(drag|no-drag)/.exec(body);
        if (value) marked[value[1]].push(selector.trim());
      }
    }
    return marked;
  };
  const matchesAny = (node, selectors) =>
    selectors.some((selector) => {
      try {
        return node.matches(selector);
      } catch {
        return false;
      }
    });
  const regionOf = (node) => {
    const selectors = markedSelectors();
    for (; node instanceof Element; node = node.parentElement) {
      const attribute = node.getAttribute("data-app-region");
      if (attribute === "drag" || attribute === "no-drag") return attribute;
      if (matchesAny(node, selectors["no-drag"])) return "no-drag";
      if (matchesAny(node, selectors.drag)) return "drag";
    }
    return "";
  };
  // The move starts once the pointer travels with the button held, so a plain
  // click or a double click never hands the pointer to the window manager.
  let pressedAt = null;
  window.addEventListener(
    "mousedown",
    (event) => {
      pressedAt = null;
      if (event.button !== 0 || regionOf(event.target) !== "drag") return;
      event.preventDefault();
      if (event.detail === 2) {
        invoke("window.toggleMaximize", { label }).catch(() => {});
      } else if (event.detail === 1) {
        pressedAt = [event.screenX, event.screenY];
      }
    },
    true,
  );
  window.addEventListener(
    "mousemove",
    (event) => {
      if (!pressedAt) return;
      if (!(event.buttons & 1)) {
        pressedAt = null;
        return;
      }
      const [x, y] = pressedAt;
      if (Math.abs(event.screenX - x) + Math.abs(event.screenY - y) < 4) return;
      pressedAt = null;
      invoke("window.startDragging", { label }).catch(() => {});
    },
    true,
  );
  window.addEventListener("mouseup", () => (pressedAt = null), true);

  // Links that would open a new tab open in the desktop's browser instead.
  const external = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let protocol;
    try {
      protocol = new URL(link.href).protocol;
    } catch {
      return;
    }
    if (!external.includes(protocol)) return;
    event.preventDefault();
    bridge.opener.openUrl(link.href).catch(() => {});
  });
})();
)js";

constexpr std::string_view kConsole = R"js(
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.olvaneConsole;
  const send = (text) => handler.postMessage(String(text));
  for (const level of ["log", "info", "warn", "error", "debug"]) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      send(args.map((arg) => String(arg)).join(" "));
      original(...args);
    };
  }
  window.addEventListener("error", (event) => send("Uncaught " + event.message));
  window.addEventListener("unhandledrejection", (event) =>
    send("Unhandled rejection " + String(event.reason)));
})();
)js";

void replace(std::string& text, std::string_view placeholder, const std::string& value) {
  text.replace(text.find(placeholder), placeholder.size(), value);
}

}  // namespace

std::string bridgeScript(std::string_view invokeKey, std::string_view windowLabel) {
  std::string script(kBridge);
  // JSON text is a valid script literal.
  replace(script, "KEY", nlohmann::json(std::string(invokeKey)).dump());
  replace(script, "LABEL", nlohmann::json(std::string(windowLabel)).dump());
  return script;
}

std::string consoleScript() { return std::string(kConsole); }

}  // namespace olvane::host

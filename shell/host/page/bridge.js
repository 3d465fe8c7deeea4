// The host's script, added to the page's top frame before the page's own script
// runs: `hostBridge`, the title strip's window moves, and the link interception.
// The host calls this function with the invoke key and the window's label.
//
// The page runs after this script and may replace any global it likes, so what
// carries the key is taken here, before it can: the message handler's post, the
// JSON writer, the promise's then. The request is written as text from strings
// alone, so no method of the page's objects sees it.

/**
 * @typedef {{ postMessage: (message: string) => Promise<unknown> }} MessageHandler
 * @typedef {{ webkit: { messageHandlers: Record<string, MessageHandler> } }} WebKitWindow
 */

/**
 * @param {string} key
 * @param {string} label
 */
(key, label) => {
  "use strict";
  const handler = /** @type {WebKitWindow} */ (/** @type {unknown} */ (window)).webkit.messageHandlers.olvane;
  const post = handler.postMessage.bind(handler);
  const quote = JSON.stringify;
  const apply = Reflect.apply;
  const then = Promise.prototype.then;
  const toText = String;

  /**
   * @param {string} op
   * @param {Record<string, string>} [fields]
   * @returns {Promise<unknown>}
   */
  const invoke = (op, fields = {}) => {
    let message = '{"key":' + quote(key) + ',"op":' + quote(op);
    for (const name of ["label", "url", "rid", "job"]) {
      if (name in fields) message += "," + quote(name) + ":" + quote(toText(fields[name]));
    }
    return apply(then, post(message + "}"), [
      (/** @type {unknown} */ value) => (value === null ? undefined : value),
      (/** @type {unknown} */ failure) => {
        throw typeof failure === "string"
          ? failure
          : toText(failure instanceof Error ? failure.message : failure);
      },
    ]);
  };
  /**
   * A field of a record the page or the host handed over, as text.
   * @param {unknown} record
   * @param {string} name
   */
  const fieldOf = (record, name) =>
    toText(record !== null && typeof record === "object" ? /** @type {Record<string, unknown>} */ (record)[name] : "");
  // A download-and-install answers at once with its job; its progress records
  // then come back as answers to one request after another, in the order the
  // host sent them, until the job is done or rejects with its failure.
  /**
   * @param {string} job
   * @param {unknown} onEvent
   * @returns {Promise<unknown>}
   */
  const follow = (job, onEvent) =>
    apply(then, invoke("updater.events", { job }), [
      (/** @type {unknown} */ answer) => {
        const { events, done } = /** @type {{ events: unknown[], done: boolean }} */ (answer);
        for (let i = 0; i < events.length; i++) {
          try {
            if (typeof onEvent === "function") apply(onEvent, undefined, [events[i]]);
          } catch {
            // The page's callback failing does not stop the installation.
          }
        }
        return done ? undefined : follow(job, onEvent);
      },
    ]);
  const bridge = Object.freeze({
    window: Object.freeze({
      label,
      minimize: () => invoke("window.minimize", { label }),
      toggleMaximize: () => invoke("window.toggleMaximize", { label }),
      close: () => invoke("window.close", { label }),
    }),
    opener: Object.freeze({
      openUrl: (/** @type {unknown} */ url) => invoke("opener.openUrl", { url: toText(url) }),
    }),
    process: Object.freeze({ relaunch: () => invoke("process.relaunch") }),
    updater: Object.freeze({
      check: () => invoke("updater.check"),
      downloadAndInstall: (/** @type {unknown} */ update, /** @type {unknown} */ onEvent) =>
        apply(then, invoke("updater.downloadAndInstall", { rid: fieldOf(update, "rid") }), [
          (/** @type {unknown} */ started) => follow(fieldOf(started, "job"), onEvent),
        ]),
    }),
  });
  Object.defineProperty(window, "hostBridge", { value: bridge });
  const quietly = (/** @type {Promise<unknown>} */ promise) => apply(then, promise, [undefined, () => {}]);

  // The title strip moves the window. The page marks it as the browsers do, with
  // "app-region: drag" (and "no-drag" on its buttons); this engine drops that
  // declaration, so the selectors are read from the page's own style text. A
  // data-app-region attribute marks an element as well.
  /** @type {{ drag: string[], "no-drag": string[] } | null} */
  let marked = null;
  let markedFrom = -1;
  const markedSelectors = () => {
    const styles = document.querySelectorAll("style");
    if (marked && markedFrom === styles.length) return marked;
    /** @type {{ drag: string[], "no-drag": string[] }} */
    const found = { drag: [], "no-drag": [] };
    for (const style of styles) {
      const css = (style.textContent || "").replace(/\/\*[\s\S]*?\*\//g, "");
      for (const [, selector, body] of css.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
        const value = /(?:^|[;\s])(?:-webkit-)?app-region\s*:\s*(drag|no-drag)/.exec(body);
        if (value) found[/** @type {"drag" | "no-drag"} */ (value[1])].push(selector.trim());
      }
    }
    marked = found;
    markedFrom = styles.length;
    return found;
  };
  const matchesAny = (/** @type {Element} */ node, /** @type {string[]} */ selectors) =>
    selectors.some((selector) => {
      try {
        return node.matches(selector);
      } catch {
        return false;
      }
    });
  const regionOf = (/** @type {EventTarget | null} */ target) => {
    const selectors = markedSelectors();
    for (let node = target; node instanceof Element; node = node.parentElement) {
      const attribute = node.getAttribute("data-app-region");
      if (attribute === "drag" || attribute === "no-drag") return attribute;
      if (matchesAny(node, selectors["no-drag"])) return "no-drag";
      if (matchesAny(node, selectors.drag)) return "drag";
    }
    return "";
  };
  // The move starts once the pointer travels with the button held, so a plain
  // click or a double click never hands the pointer to the window manager.
  /** @type {[number, number] | null} */
  let pressedAt = null;
  window.addEventListener(
    "mousedown",
    (event) => {
      pressedAt = null;
      if (event.button !== 0 || regionOf(event.target) !== "drag") return;
      event.preventDefault();
      if (event.detail === 2) {
        quietly(invoke("window.toggleMaximize", { label }));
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
      quietly(invoke("window.startDragging", { label }));
    },
    true,
  );
  window.addEventListener("mouseup", () => (pressedAt = null), true);
  // A right-click on the strip asks for the window's own menu, as a system title
  // bar would give.
  window.addEventListener(
    "contextmenu",
    (event) => {
      if (regionOf(event.target) !== "drag") return;
      event.preventDefault();
      quietly(invoke("window.showMenu", { label }));
    },
    true,
  );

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
    quietly(bridge.opener.openUrl(link.href));
  });
};

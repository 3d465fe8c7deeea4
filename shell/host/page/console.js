// Self-check runs only: the host adds this script to the page so that every
// console line and uncaught error reaches the program's standard output.

/**
 * @typedef {{ postMessage: (message: string) => void }} MessageHandler
 * @typedef {{ webkit: { messageHandlers: Record<string, MessageHandler> } }} WebKitWindow
 */

() => {
  "use strict";
  const handler = /** @type {WebKitWindow} */ (/** @type {unknown} */ (window)).webkit.messageHandlers
    .olvaneConsole;
  const send = (/** @type {unknown} */ text) => handler.postMessage(String(text));
  for (const level of /** @type {const} */ (["log", "info", "warn", "error", "debug"])) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      send(args.map((arg) => String(arg)).join(" "));
      original(...args);
    };
  }
  window.addEventListener("error", (event) => send("Uncaught " + event.message));
  window.addEventListener("unhandledrejection", (event) => send("Unhandled rejection " + String(event.reason)));
};

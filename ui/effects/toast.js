// Notifications: a heading in capitals and a short text, stacked at the top right.
import { byId, el } from "../screen/dom.js";
import { announce } from "../screen/announce.js";

export const TOAST_MS = 3400;
export const TOAST_OUT_MS = 300;

/**
 * Slides a notification in; 3.4 s later it slides out, and 0.3 s after that it goes.
 * @param {string} kind
 * @param {string} text
 */
export function toast(kind, text) {
  const node = el(
    "div",
    { cls: "toast" },
    el("div", { cls: "k", text: kind }),
    el("div", { cls: "t", text }),
  );
  byId("toasts").append(node);
  announce(`${kind} : ${text}`);
  setTimeout(() => {
    node.classList.add("out");
    setTimeout(() => node.remove(), TOAST_OUT_MS);
  }, TOAST_MS);
}

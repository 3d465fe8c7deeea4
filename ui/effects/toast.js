// Notifications: a heading in capitals and a short text, stacked at the top right,
// and said by screen readers through the one polite live region.
import { byId, el } from "../screen/dom.js";

export const TOAST_MS = 3400;
export const TOAST_OUT_MS = 300;

/**
 * Says a text once through the live region (`annonces`). Each text is a line of its
 * own, so two equal ones in a row are both said; it goes when a notification would,
 * and a removal is not said. Texts that change every frame (the counter, the combo,
 * the duel's clock) never come here.
 * @param {string} text
 */
export function announce(text) {
  const line = el("p", { text });
  byId("annonces").append(line);
  setTimeout(() => line.remove(), TOAST_MS + TOAST_OUT_MS);
}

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

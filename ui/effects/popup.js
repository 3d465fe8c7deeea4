// The one popup box, closed by its button only.
import { byId, setText } from "../screen/dom.js";
import { closeDialog, openDialog } from "../screen/focus.js";

/**
 * Fills the heading, text and amount and shows the box.
 * @param {string} h
 * @param {string} p
 * @param {string} b
 */
export function popup(h, p, b) {
  setText(byId("moh"), h);
  setText(byId("mop"), p);
  setText(byId("mob"), b);
  byId("modal").classList.add("on");
  openDialog(byId("modal"), byId("mok"));
}

export function wirePopup() {
  byId("mok").addEventListener("click", () => {
    byId("modal").classList.remove("on");
    closeDialog(byId("modal"));
  });
}

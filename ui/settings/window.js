// The three window buttons of the title strip, shown only when the desktop program
// gives the page its window; a browser never shows them.
import { host } from "../../game/host.js";
import { closeGame } from "../../game/settings.js";
import { byId } from "../screen/dom.js";

export function wireWindowButtons() {
  if (!host.hasWindow) return;
  byId("wctl").classList.add("on");
  byId("wmin").addEventListener("click", () => void host.minimize());
  byId("wmax").addEventListener("click", () => void host.toggleMaximize());
  byId("wclose").addEventListener("click", closeGame);
}

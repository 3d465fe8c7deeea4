// The coin, the bonus banner, the parasites and the duel box: shown and hidden by
// the rules, pressed by the player with the pointer or the keyboard.
import { catchGold, popPara } from "../../game/events.js";
import { pressMash } from "../../game/duels.js";
import { DUREE } from "../../game/tables.js";
import { byId, restart, setShare, setText } from "./dom.js";
import { closeDialog, openDialog } from "./focus.js";
import { onPress } from "./press.js";
import { announce } from "../effects/toast.js";

/** @typedef {import("../../game/present.js").Parasite} Parasite */

/**
 * @param {number} left
 * @param {number} top
 * @param {number} dx
 * @param {number} dy
 */
export function showGold(left, top, dx, dy) {
  const coin = byId("golden");
  coin.style.left = `${left}px`;
  coin.style.top = `${top}px`;
  coin.style.setProperty("--gx", `${dx}px`);
  coin.style.setProperty("--gy", `${dy}px`);
  restart(coin, "on");
}

export const hideGold = () => byId("golden").classList.remove("on");

/** @param {string} text */
export function showBuff(text) {
  const banner = byId("buff");
  setText(banner, text);
  if (!banner.classList.contains("on")) banner.classList.add("on");
}

export const hideBuff = () => byId("buff").classList.remove("on");

/** @type {Map<Parasite, HTMLElement>} */
const paraEls = new Map();

/** @param {Parasite} p */
export function addPara(p) {
  const node = document.createElement("div");
  node.className = "para";
  node.tabIndex = 0;
  node.setAttribute("role", "button");
  node.setAttribute("aria-label", "Parasite");
  node.style.left = `${p.x}px`;
  node.style.top = `${p.y}px`;
  // The lunge as the stylesheet takes it: px to a tenth, s to a hundredth.
  node.style.setProperty("--dx", `${p.dx.toFixed(1)}px`);
  node.style.setProperty("--dy", `${p.dy.toFixed(1)}px`);
  node.style.setProperty("--cycle", `${p.cycle.toFixed(2)}s`);
  node.style.setProperty("--delay", `${p.delay.toFixed(2)}s`);
  onPress(node, (x, y) => popPara(p, x, y));
  paraEls.set(p, node);
  document.body.append(node);
}

/** @param {Parasite} p */
export function removePara(p) {
  paraEls.get(p)?.remove();
  paraEls.delete(p);
}

/** @param {boolean} on */
export const ronge = (on) => byId("card").classList.toggle("ronge", on);

/** @param {string} name the opponent, already in capitals */
export function showDuel(name) {
  setText(byId("dfoename"), name);
  byId("duelbox").setAttribute("aria-label", `Duel contre ${name}`);
  setText(byId("dtime"), String(DUREE));
  setText(byId("dme"), "0");
  setText(byId("dfoe"), "0");
  setShare(fill("dmebar"), 0);
  setShare(fill("dfoebar"), 0);
  const res = byId("dres");
  res.textContent = "";
  res.className = "";
  const mash = /** @type {HTMLButtonElement} */ (byId("mash"));
  mash.disabled = false;
  restart(byId("duel"), "on");
  openDialog(byId("duel"), mash);
}

/** @param {string} id */
const fill = (id) => /** @type {HTMLElement} */ (byId(id).firstElementChild);

/**
 * @param {number} left seconds left
 * @param {number} me the player's presses
 * @param {number} foe the opponent's running score
 * @param {number} m the larger score, at least 1
 */
export function duelFrame(left, me, foe, m) {
  setText(byId("dtime"), left.toFixed(1));
  setText(byId("dme"), String(me));
  setText(byId("dfoe"), String(Math.floor(foe)));
  setShare(fill("dmebar"), me / m);
  setShare(fill("dfoebar"), foe / m);
}

/** @param {boolean} won @param {string} text */
export function duelResult(won, text) {
  const res = byId("dres");
  res.textContent = text;
  res.className = won ? "won" : "lost";
  /** @type {HTMLButtonElement} */ (byId("mash")).disabled = true;
  announce(text);
}

export function hideDuel() {
  byId("duel").classList.remove("on");
  closeDialog(byId("duel"));
}

/** The coin and the duel button take presses. */
export function wireHappenings() {
  onPress(byId("golden"), catchGold);
  onPress(byId("mash"), pressMash);
}

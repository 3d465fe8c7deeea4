// The card's appearance and its embers.
import { SKINS } from "../../game/tables.js";
import { S } from "../../game/state.js";
import { skin } from "../../game/formulas.js";
import { byId } from "../screen/dom.js";

/** The equipped appearance, or the first one when the saved id no longer exists. */
export function equippedSkin() {
  return skin(S.skin) ?? SKINS[0];
}

/** Paints the card; the halo and the embers follow the glow value by themselves. */
export function applySkin() {
  const k = equippedSkin();
  const card = byId("card");
  /** @type {HTMLElement} */ (card.querySelector(".word")).style.background = k.bg;
  card.style.color = k.fg;
  const root = document.documentElement.style;
  root.setProperty("--glow", k.glow);
  root.setProperty("--ember", k.glow);
}

/**
 * One ember's values, each from a fresh draw.
 * @param {() => number} r uniform in [0, 1)
 */
export function ember(r) {
  return {
    size: `${(3 + r() * 5).toFixed(1)}px`,
    left: `${(r() * 100).toFixed(1)}%`,
    drift: `${(r() * 44 - 22).toFixed(1)}px`,
    rise: `${Math.round(110 + r() * 110)}px`,
    t: `${(2.4 + r() * 2.6).toFixed(2)}s`,
    delay: `${(r() * 4).toFixed(2)}s`,
  };
}

/** Seeds the 16 embers once; they loop on their own for the life of the page. */
export function semeBraises() {
  const layer = byId("braises");
  for (let i = 0; i < 16; i++) {
    const e = ember(Math.random);
    const node = document.createElement("span");
    node.className = "braise";
    Object.assign(node.style, { width: e.size, height: e.size, left: e.left });
    node.style.setProperty("--drift", e.drift);
    node.style.setProperty("--rise", e.rise);
    node.style.setProperty("--t", e.t);
    node.style.setProperty("--delay", e.delay);
    layer.append(node);
  }
}

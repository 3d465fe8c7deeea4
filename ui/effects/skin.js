// The card's appearance and its embers.
import { SKINS } from "../../game/tables.js";
import { S } from "../../game/state.js";
import { skin } from "../../game/formulas.js";
import { byId } from "../screen/dom.js";

/** The equipped appearance, or the first one when the saved id no longer exists. */
export function equippedSkin() {
  return skin(S.skin) ?? SKINS[0];
}

/** The embers glow brighter than the halo. */
const EMBER_BRIGHTNESS = 1.7;

/**
 * A "#rrggbbaa" colour with each of its three channels multiplied, up to full, as a
 * brightness filter would draw it; the alpha stays.
 * @param {string} colour
 * @param {number} factor
 */
export function brighten(colour, factor) {
  const channels = colour.slice(1, 7).match(/../g) ?? [];
  const lit = channels.map((hex) =>
    Math.min(255, Math.round(parseInt(hex, 16) * factor))
      .toString(16)
      .padStart(2, "0"),
  );
  return `#${lit.join("")}${colour.slice(7)}`;
}

/** Paints the card; the halo and the embers follow the glow value by themselves. */
export function applySkin() {
  const k = equippedSkin();
  const card = byId("card");
  /** @type {HTMLElement} */ (card.querySelector(".word")).style.background = k.bg;
  card.style.color = k.fg;
  const root = document.documentElement.style;
  root.setProperty("--glow", k.glow);
  root.setProperty("--ember", brighten(k.glow, EMBER_BRIGHTNESS));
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

// Floating numbers and spark bursts, in their own layer `fx`. Each comes with the
// next frame, lives for its animation, then leaves the page on a timer (timers also
// run where animations are held back), in the frame after it: a fast finger's
// effects coming and going between frames would each add a frame.
import { byId } from "../screen/dom.js";
import { withNextFrame } from "../screen/next_frame.js";
import "./effects.css";

/** Resolves a spark colour name to its theme value. */
const COLOURS = /** @type {Record<string, string>} */ ({
  lime: "var(--lime)",
  pink: "var(--pink)",
  gold: "var(--gold)",
});

/** @param {HTMLElement[]} nodes @param {number} ms */
function removeAfter(nodes, ms) {
  setTimeout(() => withNextFrame(() => nodes.forEach((node) => node.remove())), ms);
}

/** A whole-pixel drift or vector component, truncated toward zero. @param {number} v */
export const px = (v) => `${Math.trunc(v)}px`;

/**
 * Floats `text` up from a window point.
 * @param {number} x
 * @param {number} y
 * @param {string} text
 * @param {"" | "crit" | "or"} [cls]
 */
export function pop(x, y, text, cls = "") {
  const node = document.createElement("div");
  node.className = cls ? `pop ${cls}` : "pop";
  node.textContent = text;
  node.style.left = `${x}px`;
  node.style.top = `${y - 18}px`;
  node.style.setProperty("--dx", px(Math.random() * 44 - 22));
  withNextFrame(() => {
    byId("fx").append(node);
    removeAfter([node], 820);
  });
}

/**
 * Bursts `n` sparks from a window point, all of one colour or each lime or pink.
 * @param {number} x
 * @param {number} y
 * @param {number} n
 * @param {string} [couleur] "lime", "pink" or "gold"
 */
export function sparks(x, y, n, couleur) {
  const burst = document.createDocumentFragment();
  /** @type {HTMLElement[]} */
  const made = [];
  for (let i = 0; i < n; i++) {
    const a = Math.random() * 6.28;
    const d = 35 + Math.random() * 65;
    const name = couleur ?? (Math.random() < 0.5 ? "lime" : "pink");
    const node = document.createElement("div");
    node.className = "spark";
    node.style.left = `${x}px`;
    node.style.top = `${y}px`;
    node.style.background = COLOURS[name] ?? name;
    node.style.setProperty("--vx", px(Math.cos(a) * d));
    node.style.setProperty("--vy", px(Math.sin(a) * d));
    made.push(node);
    burst.append(node);
  }
  withNextFrame(() => {
    byId("fx").append(burst);
    removeAfter(made, 570);
  });
}

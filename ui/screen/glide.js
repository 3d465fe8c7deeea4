// A row's gauge glides to its new share over 0.3 s on the theme's ease, as a CSS
// transition would, but moves in whole pixels, each written as the curve reaches it.
// A transition repaints the gauge on every frame it lasts, and WebKit without
// compositing paints each such frame together with whatever else moves on the page
// (the embers, on every frame) as one block, from the list to the card; a gauge
// that grows by two pixels is now repainted twice.
import { clampShare, setShare } from "./dom.js";

const GLIDE_MS = 300;

/**
 * A CSS cubic-bezier timing function: the curve's progress at a share of the time.
 * @param {number} x1
 * @param {number} y1
 * @param {number} x2
 * @param {number} y2
 * @returns {(time: number) => number}
 */
export function cubicBezier(x1, y1, x2, y2) {
  const along = (/** @type {number} */ a, /** @type {number} */ b, /** @type {number} */ t) =>
    3 * a * t * (1 - t) ** 2 + 3 * b * t ** 2 * (1 - t) + t ** 3;
  return (time) => {
    // The curve's x grows with its parameter: halve the interval to find it.
    let low = 0;
    let high = 1;
    for (let i = 0; i < 30; i++) {
      const mid = (low + high) / 2;
      if (along(x1, x2, mid) < time) low = mid;
      else high = mid;
    }
    return along(y1, y2, (low + high) / 2);
  };
}

/** The theme's `--ease`. */
const ease = cubicBezier(0.25, 0.1, 0.25, 1);

/** @typedef {{ from: number, to: number, at: number, now: number }} Glide */
/** @type {Map<HTMLElement, Glide>} the gauges on their way, shares and clock times */
const gliding = new Map();
/** @type {WeakMap<HTMLElement, number>} the share each gauge is heading for */
const targets = new WeakMap();

/**
 * Sends a gauge's fill toward a share, 0 to 1; its first share is set at once.
 * @param {HTMLElement} fill
 * @param {number} part
 */
export function glideShare(fill, part) {
  const to = clampShare(part);
  const was = targets.get(fill);
  if (was === to) return;
  targets.set(fill, to);
  if (was === undefined) {
    setShare(fill, to);
    return;
  }
  const from = gliding.get(fill)?.now ?? was;
  // One frame loop serves every gauge; a gauge turned mid-glide joins the running one.
  const idle = gliding.size === 0;
  gliding.set(fill, { from, to, at: performance.now(), now: from });
  if (idle) requestAnimationFrame(step);
}

/** @param {number} clock the frame's time */
function step(clock) {
  for (const [fill, glide] of gliding) {
    const time = Math.min(1, Math.max(0, (clock - glide.at) / GLIDE_MS));
    glide.now = glide.from + (glide.to - glide.from) * ease(time);
    setShare(fill, glide.now);
    if (time === 1) gliding.delete(fill);
  }
  if (gliding.size > 0) requestAnimationFrame(step);
}

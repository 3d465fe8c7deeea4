// Small helpers for building and touching elements. Every text goes in through
// textContent: nothing the game shows is ever read as markup.

/**
 * Creates an element with an id or class list, optional plain text and attributes
 * (the names and roles a screen reader reads).
 * @param {string} tag
 * @param {{ id?: string, cls?: string, text?: string, type?: string,
 *   attrs?: Record<string, string> }} [options]
 * @param {...Node} children
 * @returns {HTMLElement}
 */
export function el(tag, options = {}, ...children) {
  const node = document.createElement(tag);
  if (options.id) node.id = options.id;
  if (options.cls) node.className = options.cls;
  if (options.text !== undefined) node.textContent = options.text;
  if (options.type && node instanceof HTMLButtonElement)
    node.type = /** @type {"button"} */ (options.type);
  for (const [name, value] of Object.entries(options.attrs ?? {})) node.setAttribute(name, value);
  node.append(...children);
  return node;
}

/**
 * The element with this id; the screen builds every id once, so a missing one is a bug.
 * @param {string} id
 * @returns {HTMLElement}
 */
export function byId(id) {
  const node = document.getElementById(id);
  if (!node) throw new Error(`missing element #${id}`);
  return node;
}

/**
 * Writes a text only when it changed: an unchanged write would still cost a layout.
 * @param {Element} node
 * @param {string} text
 */
export function setText(node, text) {
  const only = node.firstChild;
  if (only instanceof Text && only === node.lastChild) {
    // Changing the text node in place is cheaper than replacing it.
    if (only.data !== text) only.data = text;
  } else if (node.textContent !== text) node.textContent = text;
}

/**
 * Clears a state, lets the style settle and sets it again, so its animation replays
 * from the start even while the previous run is still going. Only the element's style
 * is worked out between the two, not the page's layout: a fast finger restarts the
 * card's press many times a second. A state not set yet is simply set.
 * @param {Element} node
 * @param {string} state
 */
export function restart(node, state) {
  if (node.classList.contains(state)) {
    node.classList.remove(state);
    void getComputedStyle(node).animationName;
  }
  node.classList.add(state);
}

/**
 * Sets a horizontal share of a track, 0 to 1, by clipping the fill's right side.
 * A clip is repainted in place and never costs a layout; WebKit without
 * compositing repaints far more than the fill when its transform changes. The
 * share is rounded to the fill's whole pixels: a gauge that grew by less than a
 * pixel shows nothing new, and rewriting it would start its transition, whose every
 * frame WebKit repaints together with whatever else moves on the page.
 * @param {HTMLElement} fill
 * @param {number} part
 */
export function setShare(fill, part) {
  // A fill set for the first time (its row just built) is set exactly, with no
  // measuring: that would lay the row out before its first value and start a
  // transition from empty. It is measured once, the next time.
  let width = widths.get(fill);
  if (width === undefined && shares.has(fill)) {
    width = fill.offsetWidth;
    widths.set(fill, width);
  }
  const shown = width ? Math.round(clampShare(part) * width) / width : clampShare(part);
  const value = `inset(0 ${(100 - 100 * shown).toFixed(2)}% 0 0)`;
  if (shares.get(fill) === value) return;
  shares.set(fill, value);
  fill.style.clipPath = value;
}

/** @type {WeakMap<HTMLElement, string>} */
const shares = new WeakMap();
/**
 * Each fill's width in pixels, measured once; rows are built anew, not resized often.
 * @type {WeakMap<HTMLElement, number>}
 */
const widths = new WeakMap();

/** A share clamped to 0..1; NaN (0 / 0) counts as empty. @param {number} part */
export function clampShare(part) {
  if (Number.isNaN(part)) return 0;
  return Math.min(1, Math.max(0, part));
}

// The list's building blocks: rows, lines, notes, gauges and level chips. Every text
// is set as plain text.
import { byId, el } from "../screen/dom.js";
import { glideShare } from "../screen/glide.js";

/** The rows of the current view, in display order. */
export const rows = /** @type {HTMLButtonElement[]} */ ([]);
/** Rows that the rules name by id (a building or a boost), for their flash. */
export const rowIds = /** @type {Map<string, HTMLButtonElement>} */ (new Map());

const list = () => byId("list");

/** A number written with at least two digits. @param {number} n */
export const num = (n) => String(n).padStart(2, "0");

/**
 * Appends a block with its cascade delay: its index is the number of blocks already
 * in the list, unless given.
 * @param {HTMLElement} node
 * @param {number} [index]
 */
function add(node, index = list().childElementCount) {
  node.style.setProperty("--i", String(index));
  list().append(node);
  return node;
}

/**
 * Creates a row (number box, title, description, price, gauge), appends it to the
 * list and returns it.
 * @param {string} n
 * @param {string} title
 * @param {string} sub
 * @param {string} prix
 */
export function rowEl(n, title, sub, prix) {
  const parts = {
    n: el("span", { cls: "n", text: n }),
    t: el("span", { cls: "t", text: title }),
    d: el("span", { cls: "d", text: sub }),
    p: el("span", { cls: "p", text: prix }),
    bar: el("span", { cls: "bar" }),
  };
  const row = /** @type {HTMLButtonElement} */ (
    el(
      "button",
      { cls: "row", type: "button" },
      parts.n,
      el("span", { cls: "tx" }, parts.t, parts.d),
      parts.p,
      parts.bar,
    )
  );
  // Named by all it shows, so that what a player reads is what a voice command can say.
  PARTS.set(row, parts);
  rows.push(row);
  return /** @type {HTMLButtonElement} */ (add(row));
}

/** @typedef {{ n: HTMLElement, t: HTMLElement, d: HTMLElement, p: HTMLElement, bar: HTMLElement }} RowParts */
/** @type {WeakMap<HTMLElement, RowParts>} */
const PARTS = new WeakMap();

/** The parts of a row made by `rowEl`. @param {HTMLElement} row */
export function partsOf(row) {
  const parts = PARTS.get(row);
  if (!parts) throw new Error("not a list row");
  return parts;
}

/** @param {string} texte */
export function noteEl(texte) {
  return add(el("p", { cls: "note", text: texte }));
}

/**
 * A trophy or statistics line; its cascade index is its place in its table.
 * @param {number} index
 * @param {string} icon
 * @param {string} title
 * @param {string} desc
 */
export function lineEl(index, icon, title, desc) {
  return add(
    el(
      "div",
      { cls: "tr" },
      el("span", { cls: "ic", text: icon }),
      el(
        "span",
        { cls: "tx" },
        el("span", { cls: "t", text: title }),
        el("span", { cls: "d", text: desc }),
      ),
    ),
    index,
  );
}

/**
 * Sets a row's gauge to a share of the row, clamped to 0..1.
 * @param {HTMLElement} row
 * @param {number} part
 */
export function jauge(row, part) {
  glideShare(partsOf(row).bar, part);
}

/**
 * The state every priced row shares: disabled, ok and the gauge.
 * @param {HTMLButtonElement} row
 * @param {{ off: boolean, ok: boolean, share: number }} state
 */
export function setState(row, { off, ok, share }) {
  if (row.disabled !== off) row.disabled = off;
  row.classList.toggle("ok", ok);
  jauge(row, share);
}

/** Empties the list and forgets its rows. */
export function clearList() {
  list().replaceChildren();
  rows.length = 0;
  rowIds.clear();
}

/** Appends a node to the list without making it a row (the bulk bar). @param {HTMLElement} node */
export const addBlock = (node) => add(node);

// The buildings, bought in lots of 1, 10 or 100.
import { PALIERS, UP } from "../../game/tables.js";
import { S, play } from "../../game/state.js";
import { bulkPrice, chatMult, fmt, nombre, paliers, prod, repMult } from "../../game/formulas.js";
import { buyBuilding } from "../../game/purchases.js";
import { sound } from "../effects/sound.js";
import { el, setText } from "../screen/dom.js";
import { addBlock, num, partsOf, rowEl, rowIds, rows, setState } from "./blocks.js";

const LOTS = [1, 10, 100];

/**
 * A building row's description: its production with the global factors, then its
 * milestone factor, its level and the next milestone.
 * @param {import("../../game/tables.js").Building} u
 * @param {number} [factor] reputation times cats, when the caller has it already
 */
export function upDesc(u, factor = repMult() * chatMult()) {
  const n = S.owned[u.id];
  const reached = paliers(n);
  let text = `${fmt(prod(u) * factor)}/sec`;
  if (reached) text += ` · ×${2 ** reached}`;
  if (S.niveaux[u.id]) text += ` · niv.${nombre(S.niveaux[u.id])}`;
  const next = PALIERS.find((p) => p > n);
  text += next === undefined ? " · max" : ` · ×2 à ${next}`;
  return text;
}

/** @param {() => void} rebuild */
export function build(rebuild) {
  const bar = el("div", { id: "bulk" });
  for (const lot of LOTS) {
    const b = el("button", { cls: "bulkb", text: `×${lot}`, type: "button" });
    b.setAttribute("aria-pressed", String(lot === play.bulk));
    b.addEventListener("click", () => {
      play.bulk = lot;
      sound("bulk");
      rebuild();
    });
    bar.append(b);
  }
  addBlock(bar);
  UP.forEach((u, i) => {
    const row = rowEl(num(i + 1), u.name, "", "");
    const chip = el("span", { cls: "lvl" });
    chip.hidden = true;
    partsOf(row).t.append(chip);
    row.addEventListener("click", () => buyBuilding(u));
    rowIds.set(u.id, row);
  });
}

export function paint() {
  // The same for every row: counting trophies and cats 21 times would be waste.
  const factor = repMult() * chatMult();
  UP.forEach((u, i) => {
    const row = rows[i];
    if (!row) return;
    const { t, d, p } = partsOf(row);
    const n = S.owned[u.id];
    const chip = /** @type {HTMLElement} */ (t.lastElementChild);
    if (chip.hidden !== !n) chip.hidden = !n;
    if (n) setText(chip, nombre(n));
    chip.classList.toggle("hot", paliers(n) > 0);
    setText(d, upDesc(u, factor));
    const cost = bulkPrice(u, play.bulk);
    setText(p, fmt(cost));
    setState(row, { off: S.olvane < cost, ok: S.olvane >= cost, share: S.olvane / cost });
  });
}

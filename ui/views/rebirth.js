// Rebirth: everything earned so far, traded for reputation.
import { REP_PERCENT, nombre, repGain, repProgress } from "../../game/formulas.js";
import { renaitre } from "../../game/purchases.js";
import { setText } from "../screen/dom.js";
import { noteEl, partsOf, rowEl, rows, setState } from "./blocks.js";

export const RE_NOTE =
  "Repartir de zéro contre un bonus définitif. Tu gardes la réputation, les apparences, les trophées et le sucre. " +
  "Les points se calculent sur toute l'olvane gagnée depuis le début : le premier arrive vers 1 B.";

/** @param {number} g reputation a rebirth would give now */
export function reTexts(g) {
  return {
    desc:
      g >= 1
        ? `tu repars à zéro avec +${nombre(g * REP_PERCENT)} % de production définitifs`
        : "pas encore assez d'olvane gagnée pour que ça vaille le coup",
    prix: `+${nombre(g)} RÉPUT.`,
  };
}

export function build() {
  noteEl(RE_NOTE);
  const row = rowEl("", "Renaître", "", "");
  row.addEventListener("click", () => renaitre());
}

export function paint() {
  const row = rows[0];
  if (!row) return;
  const g = repGain();
  const { d, p } = partsOf(row);
  const texts = reTexts(g);
  setText(d, texts.desc);
  setText(p, texts.prix);
  setState(row, { off: g < 1, ok: g >= 1, share: repProgress() });
}

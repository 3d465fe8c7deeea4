// Sugar levels: one sugar, one level, for good.
import { NIVEAU_BONUS, SUCRE_MS, UP } from "../../game/tables.js";
import { nombre } from "../../game/formulas.js";
import { S } from "../../game/state.js";
import { platform } from "../../game/platform.js";
import { buyLevel } from "../../game/purchases.js";
import { setText } from "../screen/dom.js";
import { noteEl, num, partsOf, rowEl, rowIds, rows, setState } from "./blocks.js";

export const SUCRE_NOTE =
  "Un sucre d'olvane mûrit toutes les heures réelles, même fenêtre fermée. Un sucre monte un bâtiment d'un niveau : +1 % de sa production, définitif, gardé après une renaissance.";

/** @param {number} level */
export const sucreDesc = (level) =>
  `niveau ${nombre(level)} · +${nombre(level * NIVEAU_BONUS * 100)} % de production`;

export function build() {
  noteEl(SUCRE_NOTE);
  UP.forEach((u, i) => {
    const row = rowEl(num(i + 1), u.name, "", "1 SUCRE");
    row.addEventListener("click", () => buyLevel(u));
    rowIds.set(u.id, row);
  });
}

export function paint() {
  const stock = S.sucre >= 1;
  const share = stock ? 1 : (platform.wall() - S.sucreAt) / SUCRE_MS;
  UP.forEach((u, i) => {
    const row = rows[i];
    if (!row) return;
    setText(partsOf(row).d, sucreDesc(S.niveaux[u.id]));
    setState(row, { off: !stock, ok: stock, share });
  });
}

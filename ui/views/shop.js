// Card appearances: bought once, equipped for free afterwards.
import { SKINS } from "../../game/tables.js";
import { S } from "../../game/state.js";
import { fmt } from "../../game/formulas.js";
import { buySkin } from "../../game/purchases.js";
import { el, setText } from "../screen/dom.js";
import { noteEl, partsOf, rowEl, rows, setState } from "./blocks.js";

export const SHOP_NOTE =
  "Les apparences ne changent que le look et la couleur du halo. Achetées une fois, gardées à vie.";

/**
 * Description and price of an appearance row.
 * @param {import("../../game/tables.js").Skin} k
 */
export function shopTexts(k) {
  if (S.skin === k.id) return { desc: "équipée", prix: "✓" };
  if (S.skins[k.id]) return { desc: "possédée", prix: "ÉQUIPER" };
  return { desc: "apparence verrouillée", prix: fmt(k.cost) };
}

export function build() {
  noteEl(SHOP_NOTE);
  for (const k of SKINS) {
    const row = rowEl("", k.name, "", "");
    const sw = el("span", { cls: "sw" });
    sw.style.background = k.bg;
    partsOf(row).n.append(sw);
    row.addEventListener("click", () => buySkin(k));
  }
}

export function paint() {
  SKINS.forEach((k, i) => {
    const row = rows[i];
    if (!row) return;
    const { d, p } = partsOf(row);
    const texts = shopTexts(k);
    setText(d, texts.desc);
    setText(p, texts.prix);
    const owned = Boolean(S.skins[k.id]);
    row.classList.toggle("equipped", S.skin === k.id);
    setState(row, {
      off: !owned && S.olvane < k.cost,
      ok: owned || S.olvane >= k.cost,
      share: owned ? 1 : S.olvane / k.cost,
    });
  });
}

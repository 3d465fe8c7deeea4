// One-time boosts: the ones on offer when the view was built.
import { BOOSTS } from "../../game/tables.js";
import { S } from "../../game/state.js";
import { dispo, fmt } from "../../game/formulas.js";
import { buyBoost } from "../../game/purchases.js";
import { noteEl, num, partsOf, rowEl, rowIds, rows, setState } from "./blocks.js";

/** @type {import("../../game/tables.js").Boost[]} */
let boostsVus = [];

export const BOOST_NOTE =
  "Achat unique, effet définitif. D'autres se débloquent en achetant des bâtiments, en cliquant et en gagnant des trophées.";
export const NO_BOOST_NOTE = "Rien de débloqué pour l'instant. Achète des bâtiments, ça viendra.";

export function build() {
  boostsVus = BOOSTS.filter(dispo);
  noteEl(boostsVus.length ? BOOST_NOTE : NO_BOOST_NOTE);
  boostsVus.forEach((b, i) => {
    const row = rowEl(num(i + 1), b.name, b.desc, "");
    row.addEventListener("click", () => buyBoost(b));
    rowIds.set(b.id, row);
  });
}

export function paint() {
  boostsVus.forEach((b, i) => {
    const row = rows[i];
    if (!row) return;
    const p = partsOf(row).p;
    if (p.textContent !== fmt(b.cost)) p.textContent = fmt(b.cost);
    setState(row, { off: S.olvane < b.cost, ok: S.olvane >= b.cost, share: S.olvane / b.cost });
  });
}

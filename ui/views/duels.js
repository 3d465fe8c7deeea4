// Duel opponents, and the player's record under them.
import { DUREE, FOES } from "../../game/tables.js";
import { S } from "../../game/state.js";
import { fmt, nombre } from "../../game/formulas.js";
import { foeScore, startDuel } from "../../game/duels.js";
import { setText } from "../screen/dom.js";
import { noteEl, num, partsOf, rowEl, rows, setState } from "./blocks.js";

export const BAT_NOTE = `Duel de ${DUREE} s : tu mises, tu cliques plus vite que lui, tu doubles. Sinon la mise est perdue.`;

/** @param {import("../../game/tables.js").Foe} f */
export const foeDesc = (f) =>
  `frappe à ${f.cps} clics/s · il faut ${foeScore(f) + 1} clics en ${DUREE} s`;

export const recordText = () =>
  `${nombre(S.wins)} victoire(s) · ${nombre(S.losses)} défaite(s) · série actuelle : ${nombre(S.streak)}`;

/** @type {HTMLElement | null} */
let record = null;

export function build() {
  noteEl(BAT_NOTE);
  FOES.forEach((f, i) => {
    const row = rowEl(num(i + 1), f.name, foeDesc(f), "");
    row.addEventListener("click", () => startDuel(f));
  });
  record = noteEl("");
  record.id = "record";
}

export function paint() {
  FOES.forEach((f, i) => {
    const row = rows[i];
    if (!row) return;
    setText(partsOf(row).p, `MISE ${fmt(f.stake)}`);
    setState(row, { off: S.olvane < f.stake, ok: S.olvane >= f.stake, share: S.olvane / f.stake });
  });
  if (record) setText(record, recordText());
}

// Statistics, computed once when the view is built.
import { BOOSTS, SKINS, SUCRE_MS, UP } from "../../game/tables.js";
import { S, play } from "../../game/state.js";
import { chatMult, cpsNet, duree, fmt, mange, per, trophees } from "../../game/formulas.js";
import { TROPHIES } from "../../game/trophies.js";
import { platform } from "../../game/platform.js";
import { lineEl, num } from "./blocks.js";

/** @param {Record<string, unknown>} map */
const count = (map) => Object.values(map).filter(Boolean).length;

/** The statistics lines: label and value, in display order. */
export function statLines() {
  const levels = UP.reduce((sum, u) => sum + S.niveaux[u.id], 0);
  const devores = play.parasites.length ? ` (dont ${Math.round(mange() * 100)} % dévorés)` : "";
  return [
    ["Olvane en banque", fmt(S.olvane)],
    ["Olvane gagnée cette vie", fmt(S.total)],
    ["Olvane gagnée depuis toujours", fmt(S.ever + S.total)],
    ["Production", `${fmt(cpsNet())} /sec${devores}`],
    ["Par clic", fmt(per())],
    ["Clics", `${S.clicks} · ${S.crits} critiques`],
    ["Bâtiments achetés", String(S.bought)],
    ["Boosts achetés", `${count(S.boosts)} / ${BOOSTS.length}`],
    ["Niveaux de sucre", `${levels} · ${S.sucre} sucre(s) en stock`],
    ["Prochain sucre dans", duree(SUCRE_MS - (platform.wall() - S.sucreAt))],
    ["Pièces de Midas attrapées", String(S.dorees)],
    ["Parasites crevés", String(S.paras)],
    ["Battles", `${S.wins} gagnées · ${S.losses} perdues · série record ${S.bestStreak}`],
    ["Renaissances", `${S.lives} · ${S.rep} de réputation (+${S.rep * 2} %)`],
    ["Multiplicateur des chats", `×${chatMult().toFixed(2)} (${trophees()} trophées)`],
    ["Trophées", `${trophees()} / ${TROPHIES.length}`],
    ["Apparences", `${count(S.skins)} / ${SKINS.length}`],
  ];
}

export function build() {
  statLines().forEach(([label, value], i) => lineEl(i, num(i + 1), label, value));
}

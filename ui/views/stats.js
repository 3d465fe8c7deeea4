// Statistics, computed once when the view is built.
import { BOOSTS, SKINS, SUCRE_MS } from "../../game/tables.js";
import { S, lifetime, play } from "../../game/state.js";
import {
  REP_PERCENT,
  chatMult,
  cpsNet,
  duree,
  entries,
  fmt,
  mange,
  niveauxTotal,
  nombre,
  per,
  trophees,
} from "../../game/formulas.js";
import { TROPHIES } from "../../game/trophies.js";
import { platform } from "../../game/platform.js";
import { lineEl, num } from "./blocks.js";

/** The statistics lines: label and value, in display order. */
export function statLines() {
  const devores = play.parasites.length ? ` (dont ${Math.round(mange() * 100)} % dévorés)` : "";
  return [
    ["Olvane en banque", fmt(S.olvane)],
    ["Olvane gagnée cette vie", fmt(S.total)],
    ["Olvane gagnée depuis toujours", fmt(lifetime())],
    ["Production", `${fmt(cpsNet())} /sec${devores}`],
    ["Par clic", fmt(per())],
    ["Clics", `${nombre(S.clicks)} · ${nombre(S.crits)} critiques`],
    ["Bâtiments achetés", nombre(S.bought)],
    ["Boosts achetés", `${entries(S.boosts)} / ${BOOSTS.length}`],
    ["Niveaux de sucre", `${nombre(niveauxTotal())} · ${nombre(S.sucre)} sucre(s) en stock`],
    ["Prochain sucre dans", duree(SUCRE_MS - (platform.wall() - S.sucreAt))],
    ["Pièces de Midas attrapées", nombre(S.dorees)],
    ["Parasites crevés", nombre(S.paras)],
    [
      "Battles",
      `${nombre(S.wins)} gagnées · ${nombre(S.losses)} perdues · série record ${nombre(S.bestStreak)}`,
    ],
    [
      "Renaissances",
      `${nombre(S.lives)} · ${nombre(S.rep)} de réputation (+${nombre(S.rep * REP_PERCENT)} %)`,
    ],
    ["Multiplicateur des chats", `×${chatMult().toFixed(2)} (${trophees()} trophées)`],
    ["Trophées", `${trophees()} / ${TROPHIES.length}`],
    ["Apparences", `${entries(S.skins)} / ${SKINS.length}`],
  ];
}

export function build() {
  statLines().forEach(([label, value], i) => lineEl(i, num(i + 1), label, value));
}

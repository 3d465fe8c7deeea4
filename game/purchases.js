// What a click on a list row buys: buildings in lots, boosts, sugar levels,
// appearances, and the rebirth. A purchase goes through whole or not at all.
import { UP } from "./tables.js";
import { S, play, plus } from "./state.js";
import { REP_PERCENT, bulkPrice, nombre, paliers, rank, repGain } from "./formulas.js";
import { platform } from "./platform.js";
import { screen } from "./present.js";

/** @typedef {import("./tables.js").Building} Building */

/** Sparks from a bought building's row. */
const ROW_SPARKS = 7;

/** Buys `play.bulk` copies, or nothing when the whole lot is beyond the bank. @param {Building} u */
export function buyBuilding(u) {
  const cost = bulkPrice(u, play.bulk);
  if (S.olvane < cost) return;
  const before = paliers(S.owned[u.id]);
  S.olvane -= cost;
  S.owned[u.id] += play.bulk;
  S.bought += play.bulk;
  screen.rowFlash(u.id, ROW_SPARKS);
  screen.sound("buildingBought");
  // One notification per purchase, however many milestones the lot crossed.
  if (paliers(S.owned[u.id]) > before)
    screen.toast("PALIER ×2", `${u.name} · ${nombre(S.owned[u.id])} exemplaires`);
  screen.paint();
}

/** @param {import("./tables.js").Boost} b */
export function buyBoost(b) {
  if (S.olvane < b.cost || S.boosts[b.id]) return;
  S.olvane -= b.cost;
  S.boosts[b.id] = true;
  screen.sound("boostBought");
  screen.toast("BOOST ACHETÉ", b.name);
  screen.build();
}

/** A level always costs one sugar; levels have no cap. @param {Building} u */
export function buyLevel(u) {
  if (S.sucre < 1) return;
  S.sucre -= 1;
  S.niveaux[u.id] += 1;
  screen.rowFlash(u.id);
  screen.sound("levelBought");
  screen.toast("NIVEAU", `${u.name} niveau ${nombre(S.niveaux[u.id])}`);
  screen.paint();
}

/** Equips an owned appearance for free, or buys and equips one. @param {import("./tables.js").Skin} k */
export function buySkin(k) {
  if (!S.skins[k.id]) {
    if (S.olvane < k.cost) return;
    S.olvane -= k.cost;
    S.skins[k.id] = true;
    screen.sound("skinBought");
    screen.toast("APPARENCE DÉBLOQUÉE", k.name);
  }
  S.skin = k.id;
  screen.applySkin();
  screen.paint();
}

/** The rebirth question, six lines. @param {number} g */
export const rebirthQuestion = (g) =>
  [
    "Renaître ?",
    "",
    "Tu perds ton olvane, tes bâtiments et tes boosts.",
    "Tu gardes la réputation, les apparences, les trophées et le sucre.",
    "",
    `Gain : ${nombre(g)} points de réputation, soit +${nombre(REP_PERCENT * g)} % de production pour toujours.`,
  ].join("\n");

/** Trades this life's olvane, buildings and boosts for reputation, once confirmed. */
export function renaitre() {
  const g = repGain();
  if (g < 1) return;
  if (!platform.confirm(rebirthQuestion(g))) return;
  S.rep = plus(S.rep, g);
  S.lives += 1;
  S.ever = plus(S.ever, S.total);
  S.olvane = 0;
  S.total = 0;
  S.bought = 0;
  S.boosts = {};
  for (const u of UP) S.owned[u.id] = 0;
  // The counter drops to 0 at once and the fall of rank is not announced; the
  // background keeps the old rank's video until the next rank change.
  play.shown = 0;
  play.lastRank = rank()[1];
  screen.sound("rebirth");
  screen.toast("RENAISSANCE", `+${nombre(g)} de réputation`);
  screen.build();
}

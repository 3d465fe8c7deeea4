// `build()` fills the list with the current view; `paint()` refreshes texts and
// states in place, with the few texts outside the list that follow the game.
import { BOOSTS } from "../../game/tables.js";
import { S, play } from "../../game/state.js";
import { cps, cpsNet, dispo, fmt, per, rank, trophees } from "../../game/formulas.js";
import { TROPHIES } from "../../game/trophies.js";
import { byId, setText } from "../screen/dom.js";
import { clearList } from "./blocks.js";
import * as up from "./up.js";
import * as boost from "./boost.js";
import * as sucre from "./sucre.js";
import * as shop from "./shop.js";
import * as bat from "./bat.js";
import * as tr from "./tr.js";
import * as stats from "./stats.js";
import * as re from "./re.js";
import "./views.css";

/** @typedef {import("../../game/state.js").ViewName} ViewName */
/** @typedef {{ build: (rebuild: () => void) => void, paint?: () => void }} View */

/**
 * The views by key. `fonds` and `clt` are filled by the background videos and the
 * leaderboard; until those register, their tab shows an empty list.
 * @type {Partial<Record<ViewName, View>>}
 */
export const VIEWS = { up, boost, sucre, shop, bat, tr, stats, re };

/**
 * Lets another part of the screen provide a view (the background videos, the leaderboard).
 * @param {ViewName} key
 * @param {View} view
 */
export function registerView(key, view) {
  VIEWS[key] = view;
}

export function build() {
  clearList();
  VIEWS[play.view]?.build(build);
  paint();
}

/** The halo's pulse period in seconds: faster as production grows. @param {number} rate */
export const pulse = (rate) => Math.max(0.6, 3 - 0.25 * Math.log10(rate + 1));

/** @type {{ [id: string]: HTMLElement }} */
let outside = {};

function outsideTexts() {
  if (!outside.perclick) {
    for (const id of [
      "perclick",
      "persec",
      "repline",
      "sucreline",
      "trcount",
      "chromemeta",
      "bocount",
      "sucount",
    ])
      outside[id] = byId(id);
  }
  return outside;
}

let lastPulse = "";

export function paint() {
  const o = outsideTexts();
  const net = cpsNet();
  const bank = fmt(S.olvane);
  setText(o.perclick, fmt(per()));
  setText(o.persec, fmt(net));
  setText(o.repline, S.rep ? `${S.rep} de réputation · +${S.rep * 2} % de production` : "");
  setText(o.sucreline, S.sucre ? `${S.sucre} sucre(s) d'olvane à dépenser` : "");
  setText(o.trcount, `${trophees()}/${TROPHIES.length}`);
  setText(o.chromemeta, `${rank()[1]} · ${bank} d'olvane · ${fmt(net)}/sec`);
  const offered = BOOSTS.filter(dispo).length;
  setText(o.bocount, offered ? String(offered) : "");
  setText(o.sucount, S.sucre ? String(S.sucre) : "");
  const period = `${pulse(cps()).toFixed(3)}s`;
  if (period !== lastPulse) {
    lastPulse = period;
    document.documentElement.style.setProperty("--pulse", period);
  }
  VIEWS[play.view]?.paint?.();
}

/** Forgets the cached elements (a test that rebuilds the page). */
export function forgetScreen() {
  outside = {};
  lastPulse = "";
}

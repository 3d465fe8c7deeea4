// `build()` fills the list with the current view; `paint()` refreshes texts and
// states in place, with the few texts outside the list that follow the game.
import { play } from "../../game/state.js";
import { byId } from "../screen/dom.js";
import { keepFocus } from "../screen/focus.js";
import { clearList } from "./blocks.js";
import { paintOutside } from "./outside.js";
import * as buildings from "./buildings.js";
import * as boost from "./boost.js";
import * as sucre from "./sucre.js";
import * as shop from "./shop.js";
import * as duels from "./duels.js";
import * as trophies from "./trophies.js";
import * as stats from "./stats.js";
import * as rebirth from "./rebirth.js";
import { tabOf } from "./tabs.js";
import "./views.css";

/** @typedef {import("../../game/state.js").ViewName} ViewName */
/** @typedef {{ build: (rebuild: () => void) => void, paint?: () => void }} View */

/**
 * The views by key. `fonds` and `clt` are filled by the background videos and the
 * leaderboard; until those register, their tab shows an empty list.
 * @type {Partial<Record<ViewName, View>>}
 */
export const VIEWS = {
  up: buildings,
  boost,
  sucre,
  shop,
  bat: duels,
  tr: trophies,
  stats,
  re: rebirth,
};

/**
 * Lets another part of the screen provide a view (the background videos, the leaderboard).
 * @param {ViewName} key
 * @param {View} view
 */
export function registerView(key, view) {
  VIEWS[key] = view;
}

/** A keyboard player who bought, equipped or fought from the list stays where they were. */
export function build() {
  keepFocus(
    byId("list"),
    () => {
      clearList();
      VIEWS[play.view]?.build(build);
      paint();
    },
    () => tabOf(play.view),
  );
}

export function paint() {
  paintOutside();
  VIEWS[play.view]?.paint?.();
}

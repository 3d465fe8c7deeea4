// The one game record `S` and the in-memory play state beside it. Rules change
// both in place; nothing replaces them.

/**
 * The saved record. Field order is the stored key order.
 * @typedef {object} State
 * @property {number} olvane the bank: what can be spent
 * @property {number} total olvane earned in this life
 * @property {number} ever olvane earned in all earlier lives
 * @property {number} clicks
 * @property {number} crits
 * @property {number} bought building copies bought in this life
 * @property {number} maxCombo
 * @property {number} rep reputation points
 * @property {number} lives rebirths done
 * @property {number} wins
 * @property {number} losses
 * @property {number} streak
 * @property {number} bestStreak
 * @property {number} dorees Midas coins caught
 * @property {number} paras parasites popped
 * @property {number} sucre sugars in stock
 * @property {number} sucreAt wall-clock start of the current sugar hour
 * @property {boolean} beatMidas
 * @property {boolean} offlineUsed
 * @property {boolean} muted
 * @property {boolean} tuto
 * @property {boolean} bgson
 * @property {boolean} solo
 * @property {number} bgop background video opacity
 * @property {Record<string, number>} owned building id to copies
 * @property {Record<string, number>} niveaux building id to sugar levels
 * @property {Record<string, unknown>} boosts boost id to true, this life
 * @property {Record<string, unknown>} skins appearance id to true
 * @property {string} skin equipped appearance id
 * @property {unknown[]} won one entry per trophy, truthy when won
 * @property {Record<string, unknown>} battus opponent id to true
 * @property {boolean} fondPose
 * @property {number} seenReset
 * @property {number} siteSave the account site's save this game carries on from, 0 for none
 * @property {number} at wall-clock time of the last half-second save
 */

/**
 * Every field is present from the start, in stored order, with a placeholder until
 * the record loads: an object whose fields are all known up front keeps the
 * engine's fast layout, and the formulas read `S` many times per frame.
 * @type {State}
 */
export const S = {
  olvane: 0,
  total: 0,
  ever: 0,
  clicks: 0,
  crits: 0,
  bought: 0,
  maxCombo: 1,
  rep: 0,
  lives: 0,
  wins: 0,
  losses: 0,
  streak: 0,
  bestStreak: 0,
  dorees: 0,
  paras: 0,
  sucre: 0,
  sucreAt: 0,
  beatMidas: false,
  offlineUsed: false,
  muted: false,
  tuto: false,
  bgson: false,
  solo: false,
  bgop: 0.5,
  owned: {},
  niveaux: {},
  boosts: {},
  skins: {},
  skin: "base",
  won: [],
  battus: {},
  fondPose: false,
  seenReset: 0,
  siteSave: 0,
  at: 0,
};

/**
 * What belongs to the moment of play and is never saved. Frame-clock times in ms.
 * @typedef {object} Play
 * @property {(import("./tables.js").Buff & { until: number }) | null} buff the running bonus
 * @property {import("./present.js").Parasite[]} parasites the living parasites
 * @property {number} combo 1 to 3
 * @property {number} comboUntil when the current chain breaks
 * @property {{ f: import("./tables.js").Foe, me: number, until: number, done: boolean } | null} duel
 * @property {number} goldAt when the next Midas coin is due
 * @property {number} goldUntil when the showing coin ends its drift; 0 when none shows
 * @property {number} paraAt when the next parasite is due
 * @property {number} bulk lot size of the buildings list: 1, 10 or 100
 * @property {ViewName} view the current list
 * @property {number} shown the value the big counter shows, chasing the bank
 * @property {string} lastRank name of the rank last announced
 * @property {number} acc seconds gathered since the last half-second step
 * @property {number} last frame-clock time of the previous frame
 * @property {number} goldLeft left edge of the showing coin, px
 * @property {number} goldTop top edge of the showing coin, px
 * @property {Gathered} gathered presses on the card whose number is not shown yet
 * @property {number} feedbackAt when a press's number last showed
 */

/**
 * Presses gathered into one floating number: how many, their sum, and where the
 * last one landed.
 * @typedef {{ presses: number, gain: number, x: number, y: number }} Gathered
 */

/** @typedef {"up" | "boost" | "sucre" | "shop" | "bat" | "tr" | "stats" | "re" | "fonds" | "clt"} ViewName */

/** @type {Gathered} */
export const NOTHING_GATHERED = Object.freeze({ presses: 0, gain: 0, x: 0, y: 0 });

/** @type {Play} */
export const play = {
  buff: null,
  parasites: [],
  combo: 1,
  comboUntil: 0,
  duel: null,
  goldAt: 0,
  goldUntil: 0,
  paraAt: 0,
  bulk: 1,
  view: "up",
  shown: 0,
  lastRank: "",
  acc: 0,
  last: 0,
  goldLeft: 0,
  goldTop: 0,
  gathered: NOTHING_GATHERED,
  feedbackAt: -Infinity,
};

/**
 * The largest amount the game keeps. A double past it turns into Infinity, which
 * the record can only store as null, so the bank would reload as 0; and Infinity
 * times an empty production gives NaN. Amounts stop growing here instead.
 */
export const MOST = Number.MAX_VALUE;

/**
 * `amount` added to `to`, stopping at `MOST`. A sum that is not a number (an
 * infinite production times a frame of no length) is refused: `to` stays as it was.
 * @param {number} to
 * @param {number} amount
 */
export function plus(to, amount) {
  const sum = to + amount;
  return Number.isNaN(sum) ? to : Math.min(sum, MOST);
}

/** Olvane earned over every life, this one included. */
export const lifetime = () => plus(S.ever, S.total);

/**
 * Earnings go to the bank and to this life's total alike; only spending tells
 * them apart.
 * @param {number} amount
 */
export function earn(amount) {
  S.olvane = plus(S.olvane, amount);
  S.total = plus(S.total, amount);
}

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
 * @property {number} at wall-clock time of the last half-second save
 */

/** @type {State} */
export const S = /** @type {State} */ ({});

/**
 * What belongs to the moment of play and is never saved.
 * @typedef {object} Play
 * @property {(import("./tables.js").Buff & { until: number }) | null} buff the running bonus
 * @property {{ eaten: number }[]} parasites the living parasites
 * @property {number} combo
 * @property {number} comboUntil frame-clock end of the current chain
 */

/** @type {Play} */
export const play = { buff: null, parasites: [], combo: 1, comboUntil: 0 };

// What a record says of its game at a glance, read from its own fields, so that two
// games can be set side by side before either is loaded. The account site sums a
// record up the same way from the same fields.
import { rankFor } from "./formulas.js";
import { S, plus } from "./state.js";

/**
 * @typedef {object} Summary
 * @property {number} earned olvane earned in all lives
 * @property {number} thisLife olvane earned in this life
 * @property {number} rep reputation
 * @property {number} rebirths
 * @property {number} trophies trophies won
 * @property {number} duelsWon
 * @property {number} playedAt wall clock of the record's last save, ms
 */

/** A field the game counts with: anything else counts as nothing. @param {unknown} v */
const amount = (v) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : 0);

/**
 * @param {Record<string, unknown>} record
 * @returns {Summary}
 */
export function summarize(record) {
  const won = Array.isArray(record.won) ? record.won : [];
  return {
    earned: plus(amount(record.ever), amount(record.total)),
    thisLife: amount(record.total),
    rep: amount(record.rep),
    rebirths: amount(record.lives),
    trophies: won.filter(Boolean).length,
    duelsWon: amount(record.wins),
    playedAt: amount(record.at),
  };
}

/**
 * A summary as another machine sent it: every field a number, or 0.
 * @param {unknown} sent
 * @returns {Summary}
 */
export function summaryOf(sent) {
  const read = /** @type {Record<string, unknown>} */ (
    typeof sent === "object" && sent ? sent : {}
  );
  return {
    earned: amount(read.earned),
    thisLife: amount(read.thisLife),
    rep: amount(read.rep),
    rebirths: amount(read.rebirths),
    trophies: amount(read.trophies),
    duelsWon: amount(read.duelsWon),
    playedAt: amount(read.playedAt),
  };
}

/** The rank name a summed-up game has reached. @param {Summary} summary */
export const rankOf = (summary) => rankFor(summary.thisLife)[1];

/** The game being played, summed up as a stored one would be. */
export const summarizeThisGame = () =>
  summarize(/** @type {Record<string, unknown>} */ (/** @type {unknown} */ (S)));

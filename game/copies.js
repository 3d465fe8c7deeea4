// Copies of the record kept on this machine, under a key of their own that a full
// reset leaves alone: one every ten minutes of play, of which the last twelve stay,
// plus the newest of each of the last seven days, and one before anything replaces
// the game (an import, a restore, a game loaded from the site).
import { platform } from "./platform.js";
import { store, write } from "./store.js";

export const COPIES_KEY = "olvaneCopies";
export const EVERY_MS = 10 * 60_000;
export const LAST_KEPT = 12;
export const DAYS_KEPT = 7;
const DAY_MS = 86_400_000;

/**
 * @typedef {object} Copy
 * @property {number} at wall clock when it was taken, ms
 * @property {string} why "jeu" for the rolling ones, else what it was taken before
 * @property {string} record the record's JSON text
 */

/** @returns {Copy[]} newest first; a key that is not a list of copies reads as none */
export function copies() {
  try {
    const list = JSON.parse(store(COPIES_KEY) ?? "[]");
    if (!Array.isArray(list)) return [];
    return list.filter(
      (c) => typeof c?.at === "number" && typeof c.why === "string" && typeof c.record === "string",
    );
  } catch {
    return [];
  }
}

/**
 * What stays of a list, newest first: the last twelve, and the newest of each local
 * day for a week.
 * @param {Copy[]} list newest first
 * @param {number} now
 */
export function pruned(list, now) {
  const days = new Set();
  return list.filter((copy, index) => {
    const day = new Date(copy.at).toDateString();
    const newestOfDay = !days.has(day);
    days.add(day);
    return index < LAST_KEPT || (newestOfDay && now - copy.at < DAYS_KEPT * DAY_MS);
  });
}

/** The record without its save time, to tell whether anything changed. @param {string} record */
function content(record) {
  try {
    return JSON.stringify({ ...JSON.parse(record), at: 0 });
  } catch {
    return record;
  }
}

/** When the newest copy was taken, read once a run and then kept here; saves ask often. */
let newestAt = /** @type {number | undefined} */ (undefined);

/** A run starts: the copies are read again with the record. */
export const readCopiesAgain = () => void (newestAt = undefined);

/**
 * Keeps a copy of `record` now, unless the newest copy holds the same game.
 * @param {string} record
 * @param {string} why
 * @returns {boolean} whether the game is among the copies now
 */
export function keepCopy(record, why) {
  const list = copies();
  const now = platform.wall();
  newestAt = now;
  if (list[0] && content(list[0].record) === content(record)) return true;
  return (
    write(COPIES_KEY, JSON.stringify(pruned([{ at: now, why, record }, ...list], now))) === "ok"
  );
}

/** Called with every save: a rolling copy once ten minutes went by since the last. @param {string} record */
export function rollCopies(record) {
  newestAt ??= copies()[0]?.at ?? -Infinity;
  if (platform.wall() - newestAt >= EVERY_MS) keepCopy(record, "jeu");
}

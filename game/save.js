// Loading, saving and resetting the record `S`, stored as one JSON text.
import { UP } from "./tables.js";
import { TROPHIES } from "./trophies.js";
import { S, lifetime } from "./state.js";
import { COMBO_MAX } from "./clicks.js";
import { screen } from "./present.js";
import { FAILED, read, store, write } from "./store.js";
import { keepCopy, readCopiesAgain, rollCopies } from "./copies.js";

export const SAVE_KEY = "olvaneSave";
/**
 * Where records the game could not take as they were are kept, so that a new game
 * never erases them: this key, then the same followed by 2, 3… up to
 * `KEPT_ASIDE_MAX`. A kept copy is never overwritten.
 */
export const UNREADABLE_KEY = "olvaneSaveIllisible";
export const KEPT_ASIDE_MAX = 8;

/** @typedef {import("./state.js").State} State */
/**
 * A field's load rule: the value to keep for what was stored (undefined when the
 * key is absent or null). `refuse` marks a stored value the rule could not take as
 * it was, so a copy of the record is kept aside.
 * @typedef {(stored: unknown, now: number, refuse: () => void) => unknown} Rule
 */

/** A count that grows one step at a time can never pass the largest exact integer. */
const MOST_COUNT = Number.MAX_SAFE_INTEGER;

/**
 * A finite number within bounds, else the default. A number stored as text is
 * refused like any other type.
 * @param {(now: number) => number} fallback
 * @param {number} [least]
 * @param {number} [most]
 * @returns {Rule}
 */
const number =
  (fallback, least = -Infinity, most = Infinity) =>
  (v, now, refuse) => {
    if (v === undefined) return fallback(now);
    if (typeof v === "number" && Number.isFinite(v) && v >= least && v <= most) return v;
    refuse();
    return fallback(now);
  };
const zero = () => 0;
/** @param {number} now */
const now = (now) => now;
/** Olvane, reputation: never below zero, and finite. */
const amount = number(zero, 0, Number.MAX_VALUE);
/** Clicks, wins, sugar, copies… */
const count = number(zero, 0, MOST_COUNT);

/** @type {Rule} */
const flag = (v) => Boolean(v);
/** @param {unknown} v @returns {v is Record<string, unknown>} */
const isMap = (v) => typeof v === "object" && v !== null && !Array.isArray(v);

/**
 * A map of ids to true (boosts, appearances, opponents). Unknown ids are kept, but
 * only as the `true` the game writes: an entry that counted (truthy) becomes true,
 * one that did not is dropped, and nothing nested survives to be saved again.
 * @param {() => Record<string, unknown>} fallback
 * @returns {Rule}
 */
const idMap = (fallback) => (v, _now, refuse) => {
  if (v === undefined) return fallback();
  if (!isMap(v)) {
    refuse();
    return fallback();
  }
  /** @type {Record<string, true>} */
  const kept = {};
  for (const [id, entry] of Object.entries(v)) {
    if (entry !== true) refuse();
    if (entry) kept[id] = true;
  }
  return kept;
};

/** @type {Rule} */
const perBuilding = (v, t, refuse) => {
  if (v !== undefined && !isMap(v)) refuse();
  const stored = isMap(v) ? v : {};
  return Object.fromEntries(
    UP.map((u) => [u.id, count(stored[u.id] === null ? undefined : stored[u.id], t, refuse)]),
  );
};

/** @type {Rule} */
const wonList = (v, _now, refuse) => {
  if (v !== undefined && !Array.isArray(v)) refuse();
  const list = Array.isArray(v) ? v.slice(0, TROPHIES.length) : [];
  // Entries of an older record stay as they were read, but a list or object (junk
  // that can nest past what the engine can write back) only counts as won.
  for (let i = 0; i < list.length; i++) {
    if (typeof list[i] === "object" && list[i] !== null) {
      refuse();
      list[i] = true;
    }
  }
  while (list.length < TROPHIES.length) list.push(null);
  return list;
};

/**
 * Load rule of every field, in stored key order.
 * @type {Record<keyof State, Rule>}
 */
const FIELDS = {
  olvane: amount,
  total: amount,
  ever: amount,
  clicks: count,
  crits: count,
  bought: count,
  maxCombo: number(() => 1, 1, COMBO_MAX),
  rep: amount,
  lives: count,
  wins: count,
  losses: count,
  streak: count,
  bestStreak: count,
  dorees: count,
  paras: count,
  sucre: count,
  // A start after now was saved by a clock that ran ahead: the hour starts now
  // rather than stopping sugar for as long as the clock was wrong.
  sucreAt: (v, t, refuse) => Math.min(/** @type {number} */ (number(now)(v, t, refuse)), t),
  beatMidas: flag,
  offlineUsed: flag,
  muted: flag,
  tuto: flag,
  bgson: flag,
  solo: flag,
  // Below 30 % the video is barely visible.
  bgop: (v, t, refuse) => Math.max(0.3, /** @type {number} */ (number(() => 0.5)(v, t, refuse))),
  owned: perBuilding,
  niveaux: perBuilding,
  boosts: idMap(() => ({})),
  skins: idMap(() => ({ base: true })),
  skin: (v, _now, refuse) => {
    if (typeof v === "string") return v;
    if (v !== undefined) refuse();
    return "base";
  },
  won: wonList,
  battus: idMap(() => ({})),
  fondPose: flag,
  seenReset: number(zero),
  siteSave: count,
  at: number(now),
};

/**
 * Whether saves may write the record. While the stored record is unknown (its read
 * failed) or could not be kept aside, a save would write a new game over what the
 * player may still have, so the game plays on in memory instead.
 */
let recordSafe = true;
/**
 * Once the page is to start again on another record (a confirmed reset, a game put
 * in its place), nothing may write this one back.
 */
let leaving = false;
/** A full storage is told once per run. */
let toldFull = false;

/**
 * Keeps a copy of a record the game could not take as it was, in the first free
 * key of the history, unless the same text is already kept there.
 * @param {string} text
 * @returns {"kept" | "history full" | "full" | "failed"} "history full" when every
 *   key of the history holds an earlier copy; otherwise how the storage refused it
 */
function keepAside(text) {
  for (let i = 1; i <= KEPT_ASIDE_MAX; i++) {
    const key = i === 1 ? UNREADABLE_KEY : UNREADABLE_KEY + i;
    const there = read(key);
    if (there === text) return "kept";
    if (there === null) {
      const written = write(key, text);
      return written === "ok" ? "kept" : written;
    }
  }
  return "history full";
}

/**
 * Loads `S` from storage, field by field, into the same object. A record that is not
 * JSON, not an object, or holds values the rules refuse is kept aside first, and
 * the player is told once.
 * @param {number} wallNow wall clock in ms since the epoch
 */
export function loadState(wallNow) {
  recordSafe = true;
  leaving = false;
  readCopiesAgain();
  toldFull = false;
  const text = read(SAVE_KEY);
  if (text === FAILED) recordSafe = false;
  /** @type {unknown} */
  let value = {};
  let refused = false;
  if (typeof text === "string") {
    try {
      value = JSON.parse(text);
    } catch {
      refused = true;
    }
  }
  if (!isMap(value)) refused = true;
  const stored = isMap(value) ? value : {};
  // Every field is assigned below; deleting them first would put `S` in the engine's
  // slow dictionary mode, and every formula reads it many times per frame.
  for (const key of Object.keys(S))
    if (!Object.hasOwn(FIELDS, key)) delete S[/** @type {keyof State} */ (key)];
  for (const [key, rule] of Object.entries(FIELDS)) {
    const v = Object.hasOwn(stored, key) ? stored[key] : undefined;
    const kept = rule(v === null ? undefined : v, wallNow, () => (refused = true));
    Object.assign(S, { [key]: kept });
  }
  if (refused && typeof text === "string") setAside(text);
}

/** @param {string} text a stored record the game could not take as it was */
function setAside(text) {
  const kept = keepAside(text);
  if (kept === "kept") {
    console.warn(`Sauvegarde illisible, copiée sous « ${UNREADABLE_KEY} ».`);
    screen.toast("SAUVEGARDE ILLISIBLE", "une copie est mise de côté");
  } else if (kept === "history full") {
    // Earlier copies are never given up for a later one: this one goes with the
    // next save.
    console.warn("Sauvegarde illisible, non copiée : l'historique des copies est plein.");
  } else {
    // The copy was refused: the record stays where it is, and this run is not saved.
    console.warn("Sauvegarde illisible, impossible à mettre de côté : partie non enregistrée.");
    recordSafe = false;
    if (kept === "full") tellFull();
  }
}

/** The record as stored: its fields in order; non-finite numbers become null. */
export const serialize = () => JSON.stringify(S);

/**
 * Writes the whole record under its key. While the stored record is unknown it is
 * read again first: once the key holds nothing, saves may start.
 */
export function saveState() {
  if (leaving) return;
  if (!recordSafe) {
    if (read(SAVE_KEY) !== null) return;
    recordSafe = true;
  }
  const record = serialize();
  const written = write(SAVE_KEY, record);
  // A game that has earned nothing yet has nothing to lose.
  if (written === "ok" && lifetime() > 0) rollCopies(record);
  else if (written === "full") tellFull();
}

function tellFull() {
  if (toldFull) return;
  toldFull = true;
  screen.toast("STOCKAGE PLEIN", "la partie continue sans être enregistrée");
}

export const RESET_QUESTION = "Tout remettre à zéro, réputation et sucre compris ?";

/**
 * The full reset: asks, then removes the record and restarts the page. Sign-in and
 * background videos are kept.
 * @param {(question: string) => boolean} confirm
 * @param {() => void} reload
 */
export function resetGame(confirm, reload) {
  if (!confirm(RESET_QUESTION)) return;
  leaving = true;
  store(SAVE_KEY, null);
  reload();
}

/**
 * Puts another game in place of this one, the way a stored record is loaded: this
 * game is copied first, the other is written under the record's key and the page
 * starts again on it. False when the storage refuses either: the game stays.
 * @param {string} record the other game's JSON text
 * @param {string} why what the copy of this game is kept before
 * @param {() => void} reload
 */
export function replaceGame(record, why, reload) {
  if (!keepCopy(serialize(), why) || write(SAVE_KEY, record) !== "ok") return false;
  leaving = true;
  reload();
  return true;
}

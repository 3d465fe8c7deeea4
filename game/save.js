// Loading, saving and resetting the record `S`, stored as one JSON text.
import { UP } from "./tables.js";
import { TROPHIES } from "./trophies.js";
import { S } from "./state.js";
import { store } from "./store.js";

export const SAVE_KEY = "olvaneSave";
/** Where an unreadable record is kept, so that a new game does not erase it. */
export const UNREADABLE_KEY = "olvaneSaveIllisible";

/** @typedef {import("./state.js").State} State */
/** @typedef {(stored: unknown, now: number) => unknown} Rule */

/** @type {(fallback: (now: number) => number) => Rule} */
const number = (fallback) => (v, now) =>
  typeof v === "number" && Number.isFinite(v) ? v : fallback(now);
/** @type {Rule} */
const flag = (v) => Boolean(v);
/** @param {unknown} v */
const isMap = (v) => typeof v === "object" && v !== null && !Array.isArray(v);
/** @type {(fallback: () => Record<string, unknown>) => Rule} */
const map = (fallback) => (v) => (isMap(v) ? v : fallback());
/** @type {Rule} */
const perBuilding = (v) => {
  const stored = /** @type {Record<string, unknown>} */ (isMap(v) ? v : {});
  return Object.fromEntries(UP.map((u) => [u.id, number(() => 0)(stored[u.id], 0)]));
};
const zero = () => 0;
/** @param {number} now */
const now = (now) => now;

/**
 * Load rule of every field, in stored key order.
 * @type {Record<keyof State, Rule>}
 */
const FIELDS = {
  olvane: number(zero),
  total: number(zero),
  ever: number(zero),
  clicks: number(zero),
  crits: number(zero),
  bought: number(zero),
  maxCombo: number(() => 1),
  rep: number(zero),
  lives: number(zero),
  wins: number(zero),
  losses: number(zero),
  streak: number(zero),
  bestStreak: number(zero),
  dorees: number(zero),
  paras: number(zero),
  sucre: number(zero),
  sucreAt: number(now),
  beatMidas: flag,
  offlineUsed: flag,
  muted: flag,
  tuto: flag,
  bgson: flag,
  solo: flag,
  // Below 30 % the video is barely visible.
  bgop: (v, t) => Math.max(0.3, /** @type {number} */ (number(() => 0.5)(v, t))),
  owned: perBuilding,
  niveaux: perBuilding,
  boosts: map(() => ({})),
  skins: map(() => ({ base: true })),
  skin: (v) => (typeof v === "string" ? v : "base"),
  won: (v) => {
    const list = Array.isArray(v) ? v.slice(0, TROPHIES.length) : [];
    while (list.length < TROPHIES.length) list.push(null);
    return list;
  },
  battus: map(() => ({})),
  fondPose: flag,
  seenReset: number(zero),
  at: number(now),
};

/**
 * Parses a stored text; an unreadable one is kept aside under its own key before
 * the new game's first save can overwrite it.
 * @param {string | undefined} text
 * @returns {Record<string, unknown>}
 */
function parseRecord(text) {
  if (text === undefined) return {};
  try {
    const value = JSON.parse(text);
    return isMap(value) ? value : {};
  } catch {
    console.warn(`Sauvegarde illisible, copiée sous « ${UNREADABLE_KEY} » ; nouvelle partie.`);
    store(UNREADABLE_KEY, text);
    return {};
  }
}

/**
 * Loads `S` from storage, field by field, into the same object.
 * @param {number} wallNow wall clock in ms since the epoch
 */
export function loadState(wallNow) {
  const stored = parseRecord(store(SAVE_KEY));
  // Every field is assigned below; deleting them first would put `S` in the engine's
  // slow dictionary mode, and every formula reads it many times per frame.
  for (const key of Object.keys(S))
    if (!Object.hasOwn(FIELDS, key)) delete S[/** @type {keyof State} */ (key)];
  for (const [key, rule] of Object.entries(FIELDS)) {
    const value = Object.hasOwn(stored, key) ? stored[key] : undefined;
    Object.assign(S, { [key]: rule(value === null ? undefined : value, wallNow) });
  }
}

/** Once a reset is confirmed nothing may write the record back. */
let resetting = false;

/** The record as stored: its fields in order; non-finite numbers become null. */
export const serialize = () => JSON.stringify(S);

/** Writes the whole record under its key. */
export function saveState() {
  if (!resetting) store(SAVE_KEY, serialize());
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
  resetting = true;
  store(SAVE_KEY, null);
  reload();
}

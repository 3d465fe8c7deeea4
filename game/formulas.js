// Every formula of the economy. Pure functions of `S`, the tables and the running
// bonus and parasites, recomputed on every call: a change to `S` shows at once.
import { BOOSTS, NIVEAU_BONUS, PALIERS, RANKS, SKINS, UP } from "./tables.js";
import { S, lifetime, play } from "./state.js";

/** @typedef {import("./tables.js").Building} Building */
/** @typedef {import("./tables.js").Boost} Boost */

/** Number of milestones an owned count has reached, 0 to 6. @param {number} n */
export function paliers(n) {
  let reached = 0;
  for (const p of PALIERS) if (p <= n) reached++;
  return reached;
}

/** @param {Building} u */
const owned = (u) => S.owned[u.id];

/** Each copy of a building costs this share more than the one before. */
export const PRICE_STEP = 0.15;
const PRICE_GROWTH = 1 + PRICE_STEP;

/** Price of the next single copy. @param {Building} u */
export function price(u) {
  return Math.ceil(u.base * PRICE_GROWTH ** owned(u));
}

/**
 * Price of the next n copies: the geometric sum of their single prices, rounded
 * up once. For n = 1 this can sit a few units under `price` for huge prices,
 * because (1.15 - 1) / 0.15 is not exactly 1 in doubles; the lists charge this one.
 * @param {Building} u
 * @param {number} n
 */
export function bulkPrice(u, n) {
  return Math.ceil((u.base * PRICE_GROWTH ** owned(u) * (PRICE_GROWTH ** n - 1)) / PRICE_STEP);
}

/** @param {Boost} b */
export const isBought = (b) => Boolean(S.boosts[b.id]);

/**
 * The boosts of each target, in table order. An index of a constant table, built
 * once: looking a target up beats scanning all 92 rows for each building.
 * @type {Map<string, Boost[]>}
 */
const BOOSTS_OF = new Map();
for (const b of BOOSTS) {
  const rows = BOOSTS_OF.get(b.cible);
  if (rows) rows.push(b);
  else BOOSTS_OF.set(b.cible, [b]);
}
/** @type {Boost[]} */
const NONE = [];

/** Product of the bought boosts' factors on a building id or "clic". @param {string} cible */
export function boostMult(cible) {
  let mult = 1;
  for (const b of BOOSTS_OF.get(cible) ?? NONE) if (isBought(b)) mult *= b.x;
  return mult;
}

/**
 * Entries in a map, also those no table knows: appearances owned, boosts bought.
 * The loader keeps only the `true` entries the game writes, so every key counts.
 * @param {Record<string, unknown>} map
 */
export const entries = (map) => Object.keys(map).length;

/** Sugar levels of all buildings together. */
export const niveauxTotal = () => UP.reduce((sum, u) => sum + S.niveaux[u.id], 0);

export function trophees() {
  let won = 0;
  for (const entry of S.won) if (entry) won++;
  return won;
}

export function chatMult() {
  let par = 0;
  for (const b of BOOSTS_OF.get("chat") ?? NONE) if (isBought(b)) par += b.par ?? 0;
  return 1 + trophees() * par;
}

/** Production each reputation point adds, in percent. */
export const REP_PERCENT = 2;
export const repMult = () => 1 + (REP_PERCENT / 100) * S.rep;
export const buffProd = () => play.buff?.prod ?? 1;
export const buffClic = () => play.buff?.clic ?? 1;

/** A building's production per second, before the global factors. @param {Building} u */
export function prod(u) {
  const n = owned(u);
  return u.cps * n * 2 ** paliers(n) * boostMult(u.id) * (1 + NIVEAU_BONUS * S.niveaux[u.id]);
}

/** Gross production per second. */
export function cps() {
  let sum = 0;
  for (const u of UP) sum += prod(u);
  return sum * repMult() * chatMult() * buffProd();
}

/** Share of production each parasite eats. */
export const BITE = 0.06;

/** Share of production the parasites eat. */
export const mange = () => BITE * play.parasites.length;

/** Production per second that reaches the bank. */
export const cpsNet = () => cps() * (1 - mange());

/** Olvane per click, before combo and critical factor. */
export function per() {
  return (1 + cps() * 0.01) * repMult() * boostMult("clic") * buffClic();
}

/** The rank row reached with `total` olvane earned in a life. @param {number} total */
export function rankFor(total) {
  let current = RANKS[0];
  for (const row of RANKS) if (row[0] <= total) current = row;
  return current;
}

/** The current rank row; its index in RANKS is the rank number. */
export const rank = () => rankFor(S.total);

/** Index of the current rank, 0 to 12. */
export const rankIndex = () => RANKS.indexOf(rank());

/** The next rank row, or undefined at the top. */
export const nextRank = () => RANKS.find((row) => row[0] > S.total);

/** Olvane earned over all lives for the first reputation point. */
const FIRST_POINT = 1e12;

/**
 * Progress toward reputation: its whole part is what a rebirth would give now, the
 * point g coming at g² times the first point's olvane.
 */
export const repProgress = () => Math.sqrt(lifetime() / FIRST_POINT);

/** Reputation points a rebirth would give now. */
export const repGain = () => Math.floor(repProgress());

/** @param {string} id */
export const skin = (id) => SKINS.find((k) => k.id === id);

/** Whether a boost is on offer now. @param {Boost} b */
export function dispo(b) {
  if (isBought(b)) return false;
  if (b.cible === "clic") return S.clicks >= b.need;
  if (b.cible === "chat") return trophees() >= b.need;
  return S.owned[b.cible] >= b.need;
}

const SUFFIXES = /** @type {const} */ ([
  [1e24, "Sx"],
  [1e21, "Qi"],
  [1e18, "Qa"],
  [1e15, "T"],
  [1e12, "B"],
  [1e9, "Md"],
  [1e6, "M"],
  [1e3, "k"],
]);

/** From here on the largest suffix would need more digits than a number shows. */
const SCIENTIFIC = SUFFIXES[0][0] * 1e21;

/**
 * Display text of an amount: "999", "1.5 k", "123.5 k", "∞". The single space
 * before the suffix is where the big counter splits number and unit. Amounts too
 * large for the suffixes read as a power of ten, "1.8e308".
 * @param {number} n
 */
export function fmt(n) {
  if (!Number.isFinite(n)) return "∞";
  n = Math.floor(n);
  if (n >= SCIENTIFIC) {
    const [mantissa, power] = n.toExponential(2).split("e");
    return `${mantissa.replace(/\.?0+$/, "")}e${Number(power)}`;
  }
  for (const [v, suffix] of SUFFIXES) {
    if (n >= v) {
      const q = n / v;
      // toFixed rounds the exact value of the double, an exact half upwards.
      const text = q.toFixed(q < 10 ? 2 : 1).replace(/\.?0+$/, "");
      return `${text} ${suffix}`;
    }
  }
  return String(n);
}

/**
 * The smallest change of an amount that its text can show: a unit below 1 k, then
 * the last decimal of the suffixed form.
 * @param {number} n
 */
export function fmtStep(n) {
  if (!Number.isFinite(n)) return Infinity;
  const a = Math.abs(n);
  if (a >= SCIENTIFIC) return 10 ** (Math.floor(Math.log10(a)) - 2);
  const found = SUFFIXES.find(([v]) => a >= v);
  if (!found) return 1;
  return found[0] * (a / found[0] < 10 ? 0.01 : 0.1);
}

/**
 * Display text of a count (clicks, reputation, sugar, levels): the whole number in
 * plain digits while it is exact, then in the form of amounts.
 * @param {number} n
 */
export function nombre(n) {
  const whole = Math.floor(n);
  return Math.abs(whole) <= Number.MAX_SAFE_INTEGER ? String(whole) : fmt(whole);
}

/**
 * Display text of a duration: "1 h 30 min", "59 min". A duration a hair below
 * zero (the instant before a harvest) reads "0 min".
 * @param {number} ms
 */
export function duree(ms) {
  const m = Math.floor(Math.max(0, ms) / 60000);
  const h = Math.floor(m / 60);
  return h !== 0 ? `${h} h ${m % 60} min` : `${m} min`;
}

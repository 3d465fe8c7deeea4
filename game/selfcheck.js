// The self-check mode ("#test" in the address): the game tests its own formulas on
// the second building, writes one console line per check, then puts back every
// value it touched, so the player's record comes out as it went in.
import { BOOSTS, BUFFS, FOES, SKINS, SUCRE_MS, UP } from "./tables.js";
import { S, play } from "./state.js";
import * as f from "./formulas.js";
import { platform } from "./platform.js";
import { TROPHIES } from "./trophies.js";
import { recolteSucre } from "./sugar.js";

const casque = UP[1];

/**
 * Equal within a tolerance that scales with the size of the figures, so the checks
 * hold as well on a late game's production as on a new one's.
 * @param {number} a
 * @param {number} b
 * @param {number} tolerance
 */
const near = (a, b, tolerance) => Math.abs(a - b) <= tolerance * Math.max(1, Math.abs(b));

/** @param {number} n */
const ownCasque = (n) => {
  S.owned[casque.id] = n;
  return f.prod(casque);
};

/** @param {string} id */
const running = (id) => ({
  .../** @type {import("./tables.js").Buff} */ (BUFFS.find((b) => b.id === id)),
  until: Infinity,
});

/** @type {[string, () => boolean][]} the checks, in order: message, what must hold */
const CHECKS = [
  ["prix de base", () => (ownCasque(0), f.price(casque) === 100)],
  ["prix +15 % par achat", () => (ownCasque(1), f.price(casque) === 115)],
  ["palier 10 = production doublée", () => near(ownCasque(10), (ownCasque(9) * 2 * 10) / 9, 1e-9)],
  ["six paliers = ×64", () => f.paliers(200) === 6 && ownCasque(200) === 200 * 64 * casque.cps],
  [
    "50 niveaux de sucre = +50 %",
    () => {
      const bare = ownCasque(1);
      S.niveaux[casque.id] = 50;
      const leveled = f.prod(casque);
      S.niveaux[casque.id] = 0;
      return near(leveled, bare * 1.5, 1e-9);
    },
  ],
  ["50 de réputation = ×2", () => ((S.rep = 50), near(f.repMult(), 2, 1e-12))],
  [
    "format des nombres",
    () =>
      f.fmt(999) === "999" &&
      f.fmt(1500) === "1.5 k" &&
      f.fmt(2e6) === "2 M" &&
      f.fmt(3e12) === "3 B",
  ],
  [
    "départ",
    () => {
      S.total = 0;
      S.ever = 0;
      return f.rank()[1] === "PNJ" && f.nextRank()?.[0] === 1e3 && f.repGain() === 0;
    },
  ],
  ["réputation gagnée à 4 B", () => ((S.total = 4e12), f.repGain() === 2)],
  [`nombre de boosts: ${BOOSTS.length}`, () => BOOSTS.length === UP.length * 4 + 4 + 4],
  ["identifiants de boost uniques", () => new Set(BOOSTS.map((b) => b.id)).size === BOOSTS.length],
  [
    "prix en lot",
    () => {
      const one = f.bulkPrice(casque, 1);
      return one === f.price(casque) && f.bulkPrice(casque, 10) > 10 * one;
    },
  ],
  [
    `chat: +${(BOOSTS.find((b) => b.id === "chat-0")?.par ?? 0) * 100} % par trophée`,
    () => {
      S.won = S.won.map((_, i) => i < 3);
      S.boosts = { "chat-0": true };
      const par = BOOSTS.find((b) => b.id === "chat-0")?.par ?? NaN;
      return near(f.chatMult(), 1 + 3 * par, 1e-12);
    },
  ],
  [
    "boost = production ×2",
    () => {
      const before = ownCasque(1);
      S.boosts[`${casque.id}-1`] = true;
      return f.prod(casque) === 2 * before;
    },
  ],
  [
    "frénésie ×7",
    () => {
      play.buff = running("frenesie");
      const sum = UP.reduce((total, u) => total + f.prod(u), 0);
      return near(f.cps(), sum * f.repMult() * f.chatMult() * 7, 1e-6);
    },
  ],
  [
    "clic béni ×777",
    () => {
      play.buff = running("beni");
      const expected = (1 + f.cps() * 0.01) * f.repMult() * f.boostMult("clic") * 777;
      return near(f.per(), expected, 1e-6);
    },
  ],
  [
    "2 parasites mangent 12 %",
    () => {
      play.buff = null;
      const bug = { eaten: 0, x: 0, y: 0, dx: 0, dy: 0, cycle: 2.1, delay: 0 };
      play.parasites = [bug, { ...bug }];
      return near(f.cpsNet(), f.cps() * 0.88, 1e-9);
    },
  ],
  [
    "3 heures = 3 sucres",
    () => {
      S.sucre = 0;
      S.sucreAt = platform.wall() - 3 * SUCRE_MS - 1000;
      return recolteSucre() === 3 && S.sucre === 3;
    },
  ],
  ["conditions de trophée calculables", () => TROPHIES.every((t) => typeof t.ok() === "boolean")],
  [
    "données boutique et battle",
    () =>
      SKINS.every((k) => Boolean(k.bg && k.fg && k.glow)) &&
      FOES.every((foe) => foe.cps > 0 && foe.stake > 0),
  ],
];

/** How many checks the mode runs, one console line each. */
export const CHECK_COUNT = CHECKS.length;

/**
 * Runs the checks, writes "OK   " or "FAIL " lines to the console and returns
 * them. A check that throws fails; the record and the play state are put back.
 * @returns {{ ok: boolean, message: string }[]}
 */
export function selfCheck() {
  const record = structuredClone(S);
  const { buff, parasites } = play;
  /** @type {{ ok: boolean, message: string }[]} */
  const results = [];
  try {
    S.owned[casque.id] = 0;
    S.niveaux[casque.id] = 0;
    S.boosts = {};
    play.buff = null;
    play.parasites = [];
    for (const [message, holds] of CHECKS) {
      let ok = false;
      try {
        ok = holds();
      } catch {
        ok = false;
      }
      results.push({ ok, message });
      if (ok) console.log("OK   " + message);
      else console.error("FAIL " + message);
    }
  } finally {
    // The checks add no field, so assigning the copy back restores every one.
    Object.assign(S, record);
    play.buff = buff;
    play.parasites = parasites;
  }
  return results;
}

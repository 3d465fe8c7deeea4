// The headless game: the real start-up and frame loop on a simulated clock and an
// in-memory storage, played by a scripted player. The game maker's balancing tool.
//   node tools/simulate.mjs --hours 48 [--clicks 5] [--mash 11] [--seed 1]
import { parseArgs } from "node:util";
import { fileURLToPath } from "node:url";
import { BOOSTS, FOES, RANKS, SKINS, UP } from "../game/tables.js";
import { S, play } from "../game/state.js";
import {
  boostMult,
  buffClic,
  buffProd,
  chatMult,
  repMult,
  bulkPrice,
  cps,
  dispo,
  entries,
  niveauxTotal,
  per,
  prod,
  rankIndex,
  repGain,
  trophees,
} from "../game/formulas.js";
import { usePlatform } from "../game/platform.js";
import { useStorage } from "../game/store.js";
import { hostOver, useHost } from "../game/host.js";
import { startGame } from "../game/startup.js";
import { pressCard } from "../game/clicks.js";
import { catchGold, popPara } from "../game/events.js";
import { foeScore, pressMash, startDuel } from "../game/duels.js";
import { buyBoost, buyBuilding, buyLevel, buySkin, renaitre } from "../game/purchases.js";
import { memoryStorage } from "../game/testing.js";

export const FRAME_MS = 1000 / 60;
/** 1 January 2026, so every run sees the same wall clock. */
const WALL_START = Date.UTC(2026, 0, 1);

/**
 * @typedef {object} Player what the scripted player does, per simulated second
 * @property {number} clicks presses on the card per second
 * @property {number} mash presses on the duel button per second
 * @property {number} paraAge seconds a parasite is left to eat before it is popped
 * @property {number} duelEvery seconds between two duels at most
 * @property {number} rebirth reborn once the gain reaches this many times the reputation held
 *   (and at least 10 points); above 1, since the same gain stays on offer right after
 * @property {boolean} shop whether it buys anything
 * @property {boolean} coins whether it catches the Midas coins
 */

/** @type {Player} */
export const DEFAULT_PLAYER = {
  clicks: 5,
  mash: 11,
  paraAge: 60,
  duelEvery: 120,
  rebirth: 2,
  shop: true,
  coins: true,
};

/** The player looks at the screen, shops and decides this often, in frames. */
const DECIDE_EVERY = 60;
/** Purchases at most per look at the lists. */
const BUYS_PER_LOOK = 10;

/** A small seeded generator (mulberry32): the same seed plays the same game. @param {number} seed */
function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * Points the rules at a simulated host: one clock for both wall and frame time,
 * timers that fire as simulated time passes, frames collected rather than run.
 * @param {number} seed
 */
export function simulatedHost(seed) {
  const host = {
    /** Simulated ms since start; the frame clock. */
    t: 0,
    /** @type {((now: number) => void) | null} */
    pending: null,
    /** @type {{ at: number, callback: () => void }[]} */
    timers: [],
    /** Moves time on to t and fires the timers due by then. @param {number} t */
    advanceTo(t) {
      host.t = t;
      if (host.timers.length === 0) return;
      const due = host.timers.filter((x) => x.at <= t);
      if (due.length === 0) return;
      host.timers = host.timers.filter((x) => x.at > t);
      for (const x of due) x.callback();
    },
    /** Runs the frame the game asked for, at the current time. */
    frame() {
      const next = host.pending;
      host.pending = null;
      next?.(host.t);
    },
  };
  usePlatform({
    wall: () => WALL_START + host.t,
    frame: () => host.t,
    random: seeded(seed),
    later: (callback, ms) => void host.timers.push({ at: host.t + ms, callback }),
    nextFrame: (callback) => void (host.pending = callback),
    confirm: () => true,
    reload: () => {},
    hash: "",
    watchVisibility: () => {},
  });
  return host;
}

/** Where the player points: the middle of the card in the reference window. */
const CARD = { x: 280, y: 550 };

/** @param {Player} player */
const income = (player) => cps() + player.clicks * per();

/**
 * What the player would buy next: the building or boost that pays back soonest,
 * counting the wait for the money. A building or its boost changes only that
 * building's `prod`, which then reaches production and the clicks through the
 * global factors; click and cat boosts are tried on `S` whole and taken back.
 * @param {Player} player
 * @returns {{ cost: number, buy: () => void } | null}
 */
function bestPurchase(player) {
  const now = income(player);
  const reach =
    repMult() *
    chatMult() *
    buffProd() *
    (1 + player.clicks * 0.01 * repMult() * boostMult("clic") * buffClic());
  let best = null;
  let bestScore = Infinity;
  /** @param {number} cost @param {number} gain @param {() => void} buy */
  const consider = (cost, gain, buy) => {
    if (!(gain > 0)) return;
    const score = cost / gain + Math.max(0, cost - S.olvane) / Math.max(now, 1e-9);
    if (score < bestScore) {
      bestScore = score;
      best = { cost, buy };
    }
  };
  for (const u of UP) {
    const before = prod(u);
    S.owned[u.id] += 1;
    const gain = (prod(u) - before) * reach;
    S.owned[u.id] -= 1;
    consider(bulkPrice(u, 1), gain, () => buyBuilding(u));
  }
  for (const b of BOOSTS) {
    if (!dispo(b)) continue;
    const building = UP.find((u) => u.id === b.cible);
    const before = building ? prod(building) : now;
    S.boosts[b.id] = true;
    const gain = building ? (prod(building) - before) * reach : income(player) - now;
    delete S.boosts[b.id];
    consider(b.cost, gain, () => buyBoost(b));
  }
  return best;
}

/** Whether anything at all is within the bank, before weighing what pays best. */
function canAffordAnything() {
  for (const u of UP) if (bulkPrice(u, 1) <= S.olvane) return true;
  for (const b of BOOSTS) if (b.cost <= S.olvane && dispo(b)) return true;
  return false;
}

/** @param {Player} player */
function shop(player) {
  play.bulk = 1;
  for (let n = 0; n < BUYS_PER_LOOK && canAffordAnything(); n++) {
    const next = bestPurchase(player);
    if (next === null || next.cost > S.olvane) break;
    next.buy();
  }
  // Sugar goes where 1 % is worth the most; appearances are bought when cheap.
  while (S.sucre >= 1) {
    let top = UP[0];
    for (const u of UP) if (prod(u) > prod(top)) top = u;
    buyLevel(top);
  }
  const look = SKINS.find((k) => !S.skins[k.id]);
  if (look && look.cost <= S.olvane * 0.05) buySkin(look);
}

/**
 * The duel the player can surely win with the biggest stake within a tenth of
 * the bank, or none.
 * @param {Player} player
 */
function duelWorthFighting(player) {
  const presses = Math.floor(player.mash * 6);
  let pick = null;
  for (const f of FOES) if (foeScore(f) < presses && f.stake <= S.olvane * 0.1) pick = f;
  return pick;
}

/**
 * Plays one simulated game and reports its milestones.
 * @param {{ hours: number, seed?: number, player?: Partial<Player>, record?: object,
 *   setup?: () => void, onMilestone?: (m: { at: number, what: string }) => void }} options
 *   `setup` runs right after the start-up sequence; `onMilestone` hears each as it comes
 */
export function simulate({ hours, seed = 1, player: choices = {}, record, setup, onMilestone }) {
  const player = { ...DEFAULT_PLAYER, ...choices };
  const storage = memoryStorage();
  if (record) storage.setItem("olvaneSave", JSON.stringify(record));
  useStorage(storage);
  // Played as in a plain browser: no desktop program around the page.
  useHost(hostOver(undefined));
  const host = simulatedHost(seed);
  startGame();
  setup?.();

  /** @type {{ at: number, what: string }[]} */
  const milestones = [];
  /** @param {number} at @param {string} what */
  const reach = (at, what) => {
    milestones.push({ at, what });
    onMilestone?.({ at, what });
  };
  const reached = new Set([rankIndex()]);
  let trophyMark = Math.floor(trophees() / 10);
  let lives = S.lives;
  let overflowed = false;
  /** @type {WeakMap<object, number>} */
  const bornAt = new WeakMap();
  let clickDebt = 0;
  let mashDebt = 0;
  let lastDuel = -Infinity;

  const frames = Math.round((hours * 3600 * 1000) / FRAME_MS);
  const started = performance.now();
  const cpuStarted = process.cpuUsage();
  for (let i = 1; i <= frames; i++) {
    host.advanceTo(i * FRAME_MS);
    const t = host.t;

    if (play.duel !== null) {
      mashDebt += player.mash / 60;
      for (; mashDebt >= 1; mashDebt--) pressMash(CARD.x, CARD.y);
    } else {
      clickDebt += player.clicks / 60;
      for (; clickDebt >= 1; clickDebt--) pressCard(CARD.x, CARD.y);
    }

    if (i % DECIDE_EVERY === 0) {
      if (player.coins && play.goldUntil !== 0) catchGold(play.goldLeft + 28, play.goldTop + 28);
      for (const p of [...play.parasites]) {
        if (!bornAt.has(p)) bornAt.set(p, t);
        if (t - /** @type {number} */ (bornAt.get(p)) >= player.paraAge * 1000)
          popPara(p, p.x, p.y);
      }
      if (player.shop) shop(player);
      if (play.duel === null && t - lastDuel >= player.duelEvery * 1000) {
        const f = duelWorthFighting(player);
        if (f) {
          startDuel(f);
          lastDuel = t;
          mashDebt = 0;
        }
      }
      const g = repGain();
      if (g >= Math.max(10, player.rebirth * S.rep)) renaitre();
    }

    host.frame();

    if (i % 30 === 0) {
      const r = rankIndex();
      if (!reached.has(r)) {
        reached.add(r);
        reach(t, `rank ${r} "${RANKS[r][1]}"`);
      }
      const mark = Math.floor(trophees() / 10);
      if (mark > trophyMark) {
        trophyMark = mark;
        reach(t, `${mark * 10} trophies`);
      }
      if (!overflowed && !(Number.isFinite(S.olvane) && Number.isFinite(S.rep))) {
        overflowed = true;
        reach(t, `numbers overflow: bank ${S.olvane}, reputation ${S.rep}`);
      }
      if (S.lives > lives) {
        lives = S.lives;
        reach(t, `rebirth ${lives} (reputation ${S.rep})`);
      }
    }
  }
  const cpu = process.cpuUsage(cpuStarted);
  return {
    milestones,
    frames,
    wallMs: performance.now() - started,
    /** Time this process ran, which a busy machine inflates less than the wall clock. */
    cpuMs: (cpu.user + cpu.system) / 1000,
    storage,
  };
}

/** "12:05:09" from simulated ms. @param {number} ms */
export function clock(ms) {
  const s = Math.floor(ms / 1000);
  const pad = (/** @type {number} */ n) => String(n).padStart(2, "0");
  return `${Math.floor(s / 3600)}:${pad(Math.floor(s / 60) % 60)}:${pad(s % 60)}`;
}

/** The closing state, one line per figure. */
export function finalState() {
  const owned = UP.reduce((sum, u) => sum + S.owned[u.id], 0);
  /** @param {number} n */
  const big = (n) => n.toExponential(3);
  return [
    ["rank", `${rankIndex()} "${RANKS[rankIndex()][1]}"`],
    ["bank / this life / earlier lives", `${big(S.olvane)} / ${big(S.total)} / ${big(S.ever)}`],
    ["production /s, per click", `${big(cps())}, ${big(per())}`],
    ["rebirths, reputation", `${S.lives}, ${S.rep}`],
    ["buildings owned, boosts bought", `${owned}, ${entries(S.boosts)}`],
    ["sugar in stock, levels", `${S.sucre}, ${niveauxTotal()}`],
    ["trophies", `${trophees()} / 92`],
    ["clicks, critical, best combo", `${S.clicks}, ${S.crits}, ${S.maxCombo.toFixed(2)}`],
    ["duels won / lost, best streak", `${S.wins} / ${S.losses}, ${S.bestStreak}`],
    ["coins caught, parasites popped", `${S.dorees}, ${S.paras}`],
    ["appearances owned", `${entries(S.skins)}`],
  ];
}

const USAGE = `usage: node tools/simulate.mjs [options]   (or npm run simulate -- [options])
  --hours N      simulated play time (48)
  --seed N       seed of the random draws (1)
  --clicks N     card presses per second (${DEFAULT_PLAYER.clicks})
  --mash N       duel presses per second (${DEFAULT_PLAYER.mash})
  --para-age N   seconds a parasite lives before it is popped (${DEFAULT_PLAYER.paraAge})
  --rebirth N    reborn once the gain reaches this many times the reputation held (${DEFAULT_PLAYER.rebirth})`;

function main() {
  const { values } = parseArgs({
    options: {
      help: { type: "boolean", short: "h" },
      hours: { type: "string", default: "48" },
      seed: { type: "string", default: "1" },
      clicks: { type: "string", default: String(DEFAULT_PLAYER.clicks) },
      mash: { type: "string", default: String(DEFAULT_PLAYER.mash) },
      "para-age": { type: "string", default: String(DEFAULT_PLAYER.paraAge) },
      rebirth: { type: "string", default: String(DEFAULT_PLAYER.rebirth) },
    },
  });
  if (values.help) {
    console.log(USAGE);
    return;
  }
  const hours = Number(values.hours);
  const seed = Number(values.seed);
  const player = {
    clicks: Number(values.clicks),
    mash: Number(values.mash),
    paraAge: Number(values["para-age"]),
    rebirth: Number(values.rebirth),
  };
  if (![hours, seed, ...Object.values(player)].every(Number.isFinite) || hours <= 0) {
    console.error(USAGE);
    process.exitCode = 2;
    return;
  }
  console.log(
    `Simulated game: ${hours} h, seed ${seed}, ${player.clicks} clicks/s, ` +
      `${player.mash} duel presses/s, parasites popped after ${player.paraAge} s`,
  );
  console.log("\n  time       reached");
  const run = simulate({
    hours,
    seed,
    player,
    onMilestone: (m) => console.log(`  ${clock(m.at).padStart(9)}  ${m.what}`),
  });
  console.log("\nFinal state");
  for (const [name, value] of finalState()) console.log(`  ${name.padEnd(32)} ${value}`);
  const simulated = (run.frames * FRAME_MS) / 1000;
  console.log(
    `\n${run.frames} frames in ${(run.wallMs / 1000).toFixed(1)} s of wall time ` +
      `(${(run.cpuMs / 1000).toFixed(1)} s of processor time): ` +
      `${Math.round(simulated / (run.wallMs / 1000))} simulated seconds per second, ` +
      `${((run.wallMs * 1000) / run.frames).toFixed(2)} µs per frame`,
  );
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) main();

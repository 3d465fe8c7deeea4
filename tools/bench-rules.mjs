// How fast the rules run a late game: every building in the hundreds, every boost
// bought, five parasites, a bonus running, trophies checked and the record saved
// every half second. Prints medians of several runs; fails on no number.
//   node tools/bench-rules.mjs [--runs 5] [--minutes 10]
import { parseArgs } from "node:util";
import { BOOSTS, BUFFS, UP } from "../game/tables.js";
import { play } from "../game/state.js";
import { spawnPara } from "../game/events.js";
import { FRAME_MS, simulate } from "./simulate.mjs";
import { median } from "./statistics.mjs";

/** A record deep in the game, short of a rebirth the player would take. */
const LATE_GAME = {
  olvane: 1e24,
  total: 1e24,
  ever: 1e27,
  rep: 1e6,
  lives: 12,
  clicks: 2e5,
  owned: Object.fromEntries(UP.map((u, i) => [u.id, 100 + 9 * i])),
  niveaux: Object.fromEntries(UP.map((u) => [u.id, 10])),
  boosts: Object.fromEntries(BOOSTS.map((b) => [b.id, true])),
  won: Array.from({ length: 92 }, (_, i) => i % 4 !== 0),
};

/** Five parasites that stay, and a bonus that outlasts the run. */
function lateGamePlay() {
  for (let i = 0; i < 5; i++) spawnPara();
  play.buff = { ...BUFFS[5], until: Infinity };
}

/**
 * @param {string} name
 * @param {Partial<import("./simulate.mjs").Player>} player
 * @param {number} runs
 * @param {number} minutes
 */
function bench(name, player, runs, minutes) {
  /** @type {number[]} */
  const speeds = [];
  /** @type {number[]} */
  const perFrame = [];
  /** @type {number[]} */
  const cpuSpeeds = [];
  for (let run = 0; run < runs; run++) {
    const result = simulate({
      hours: minutes / 60,
      seed: run + 1,
      record: LATE_GAME,
      setup: lateGamePlay,
      player: { ...player, paraAge: Infinity, coins: false, rebirth: Infinity },
    });
    if (play.parasites.length !== 5 || play.buff === null)
      throw new Error("the late game fell apart");
    const simulatedS = (result.frames * FRAME_MS) / 1000;
    speeds.push(simulatedS / (result.wallMs / 1000));
    perFrame.push((result.wallMs * 1000) / result.frames);
    cpuSpeeds.push(simulatedS / (result.cpuMs / 1000));
  }
  console.log(
    `${name.padEnd(34)} ${Math.round(median(speeds)).toString().padStart(7)} × real time   ` +
      `${median(perFrame).toFixed(2).padStart(6)} µs per frame   ` +
      `${Math.round(median(cpuSpeeds)).toString().padStart(7)} × per processor second   ` +
      `(runs: ${speeds.map((s) => Math.round(s)).join(", ")})`,
  );
}

const { values } = parseArgs({
  options: { runs: { type: "string", default: "5" }, minutes: { type: "string", default: "10" } },
});
const runs = Number(values.runs);
const minutes = Number(values.minutes);
console.log(
  `Late game, ${runs} runs of ${minutes} simulated minutes each at 60 frames per second; ` +
    `medians of simulated seconds per wall second:`,
);
bench("frame loop alone", { clicks: 0, mash: 0, shop: false }, runs, minutes);
bench("with the scripted player", {}, runs, minutes);

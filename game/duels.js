// Six-second click duels: the stake leaves the bank at once, a win pays it back twice.
import { DUREE } from "./tables.js";
import { S, play, plus } from "./state.js";
import { fmt } from "./formulas.js";
import { platform } from "./platform.js";
import { screen } from "./present.js";

/** @typedef {import("./tables.js").Foe} Foe */

/** How long the result stays on screen, ms. */
const RESULT_MS = 2000;

/** The opponent's final score; the player needs strictly more presses. @param {Foe} f */
export const foeScore = (f) => Math.floor(f.cps * DUREE);

/** @param {Foe} f */
export function startDuel(f) {
  if (S.olvane < f.stake || play.duel !== null) return;
  S.olvane -= f.stake;
  play.duel = { f, me: 0, until: platform.frame() + DUREE * 1000, done: false };
  screen.showDuel(f.name.toUpperCase());
}

/**
 * A press on the duel button. It earns nothing and leaves the combo alone.
 * @param {number} x pointer, window coordinates
 * @param {number} y
 */
export function pressMash(x, y) {
  const duel = play.duel;
  if (duel === null || duel.done) return;
  duel.me += 1;
  screen.pop(x, y, "+1");
  screen.sparks(x, y, 3);
  screen.sound("duelClick", duel.me);
}

/**
 * The frame's part of a running duel: the box follows both scores, and the duel ends
 * in the frame where its time is up.
 * @param {number} now frame clock
 */
export function duelTick(now) {
  const duel = play.duel;
  if (duel === null || duel.done) return;
  const left = Math.max(0, (duel.until - now) / 1000);
  const foe = duel.f.cps * (DUREE - left);
  screen.duelFrame(left, duel.me, foe, Math.max(duel.me, foe, 1));
  if (left === 0) endDuel();
}

/** Decides the result; a tie loses. The box closes 2 s later. */
export function endDuel() {
  const duel = play.duel;
  if (duel === null || duel.done) return;
  duel.done = true;
  const { f } = duel;
  if (duel.me > foeScore(f)) {
    // Duel money never counts as earned: `total` is left alone.
    S.olvane = plus(S.olvane, 2 * f.stake);
    S.wins += 1;
    S.streak += 1;
    S.bestStreak = Math.max(S.bestStreak, S.streak);
    S.battus[f.id] = true;
    if (f.id === "midas") S.beatMidas = true;
    screen.duelResult(true, "GAGNÉ · + " + fmt(2 * f.stake));
    screen.sound("duelWon");
  } else {
    S.losses += 1;
    S.streak = 0;
    screen.duelResult(false, "PERDU · - " + fmt(f.stake));
    screen.sound("duelLost");
  }
  platform.later(() => {
    if (play.duel !== duel) return;
    play.duel = null;
    screen.hideDuel();
    screen.build();
  }, RESULT_MS);
}

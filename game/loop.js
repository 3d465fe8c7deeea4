// The frame loop: one step per display frame, and the half-second step inside it.
import { S, play, earn, plus } from "./state.js";
import { BITE, cps, fmtStep, mange, rank, rankIndex } from "./formulas.js";
import { platform } from "./platform.js";
import { screen } from "./present.js";
import { saveState } from "./save.js";
import { checkTrophies } from "./trophies.js";
import { buffTick, eventTimers } from "./events.js";
import { duelTick } from "./duels.js";
import { recolteSucre } from "./sugar.js";
import { gainRetour } from "./offline.js";
import { showGathered } from "./clicks.js";

export { recolteSucre };

/** A frame after a pause of any length credits at most this much, s. */
const MAX_STEP_S = 0.25;
/** The slow work runs once this much frame time has gathered, s. */
const SLOW_STEP_S = 0.5;
/** The big counter closes this share of its gap to the bank per second. */
const COUNTER_CHASE = 6;

/**
 * One step of the game, in this order. `now` is the animation-frame timestamp.
 * @param {number} now frame clock, ms
 */
export function frame(now) {
  // An animation-frame timestamp can be a hair older than the clock read by an
  // event just before it (the return to the window): never credit negative time.
  const dt = Math.min(Math.max(0, (now - play.last) / 1000), MAX_STEP_S);
  play.last = now;

  // Gross production once for both: the bank gets what `cpsNet()` gives, and each
  // parasite eats its bite of the same figure.
  const gross = cps();
  earn(gross * (1 - mange()) * dt);
  for (const p of play.parasites) p.eaten = plus(p.eaten, gross * BITE * dt);

  if (now > play.comboUntil) play.combo = 1;
  showGathered(now);
  play.shown = chaseBank(play.shown, COUNTER_CHASE * dt);
  screen.live();
  announceRank();

  buffTick(now);
  eventTimers(now);
  duelTick(now);

  play.acc += dt;
  if (play.acc > SLOW_STEP_S) {
    play.acc = 0;
    slowStep();
  }
  platform.nextFrame(frame);
}

/**
 * Moves the counter's value toward the bank by a share of the gap, and lands on the
 * bank once what is left of the gap is below what the bank's text can show. The
 * glide alone never closes the gap, and the counter rounds down: without landing, a
 * first click of 1 would read 0 until the gap shrank to nothing.
 * @param {number} shown
 * @param {number} share of the gap closed, landing at 1 or more
 */
function chaseBank(shown, share) {
  const next = share >= 1 ? S.olvane : shown + (S.olvane - shown) * share;
  return Math.abs(S.olvane - next) < fmtStep(S.olvane) ? S.olvane : next;
}

/** A new rank is announced once, by name, even when several were crossed at once. */
function announceRank() {
  const name = rank()[1];
  if (name === play.lastRank) return;
  play.lastRank = name;
  screen.toast("NOUVEAU RANG", name);
  screen.sound("newRank");
  screen.setBg(rankIndex());
  screen.flash();
}

/** Every half second of frame time: sugar, trophies, repaint, tutorial, save. */
function slowStep() {
  recolteSucre();
  checkTrophies();
  screen.paint();
  screen.majTuto();
  S.at = platform.wall();
  saveState();
}

/**
 * The page was hidden or shown again. Frames stop while hidden; on return the
 * missed production is paid and the next frame counts from now.
 * @param {boolean} hidden
 */
export function onVisibility(hidden) {
  if (hidden) return;
  gainRetour();
  play.last = platform.frame();
}

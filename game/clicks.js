// A press on the card: combo, critical hit, gain, and its feedback.
import { S, play, earn, NOTHING_GATHERED } from "./state.js";
import { fmt, per } from "./formulas.js";
import { platform } from "./platform.js";
import { screen } from "./present.js";

/** A chain stays alive this long after each press, in ms. */
export const COMBO_MS = 1400;
const COMBO_STEP = 0.05;
/** The combo's ceiling. */
export const COMBO_MAX = 3;
/** The share of presses that are critical, and what a critical press is worth. */
export const CRIT_CHANCE = 0.07;
export const CRIT_FACTOR = 10;

/**
 * Ordinary presses closer together than this share one floating number, their sum,
 * and one burst of sparks: a fast finger would otherwise pile up more of them than
 * the screen can draw, and the presses behind would wait for the painting. A finger
 * tapping at ease still gets its own for every press.
 */
export const FEEDBACK_GAP_MS = 80;

/**
 * The press counts at once, at pointer-down, with its sound; its number and sparks
 * are asked of the screen at once too (which draws them with its next frame), or with
 * the next ones when they come too fast.
 * @param {number} x pointer, window coordinates
 * @param {number} y
 */
export function pressCard(x, y) {
  const now = platform.frame();
  // Repeated additions on purpose: the 21st press of a chain is 2.000000000000001.
  play.combo = now < play.comboUntil ? Math.min(play.combo + COMBO_STEP, COMBO_MAX) : 1;
  play.comboUntil = now + COMBO_MS;
  const crit = platform.random() < CRIT_CHANCE;
  const gain = per() * play.combo * (crit ? CRIT_FACTOR : 1);
  earn(gain);
  S.clicks += 1;
  if (crit) S.crits += 1;
  S.maxCombo = Math.max(S.maxCombo, play.combo);

  screen.cardHit();
  if (crit) {
    screen.critRing();
    screen.pop(x, y, "CRIT +" + fmt(gain), "crit");
    screen.sparks(x, y, 13);
    screen.sound("crit");
  } else {
    const waiting = play.gathered;
    play.gathered = { presses: waiting.presses + 1, gain: waiting.gain + gain, x, y };
    showGathered(now);
    screen.sound("click", play.combo);
  }
}

/**
 * Shows the gathered presses' number and sparks, where the last one landed, once
 * the previous showing is old enough; each press and each frame ask.
 * @param {number} now frame clock, ms
 */
export function showGathered(now) {
  const { presses, gain, x, y } = play.gathered;
  if (presses === 0 || now - play.feedbackAt < FEEDBACK_GAP_MS) return;
  play.gathered = NOTHING_GATHERED;
  play.feedbackAt = now;
  screen.pop(x, y, "+" + fmt(gain));
  screen.sparks(x, y, 4);
}

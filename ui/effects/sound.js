// Every sound of the game is synthesized: one oscillator note with an instant attack
// and an exponential decay, or a short run of such notes.
import { S } from "../../game/state.js";
import { WEB_APP } from "../web/app.js";

/** @typedef {import("../../game/present.js").SoundName} SoundName */
/** @typedef {"square" | "triangle" | "sawtooth" | "sine"} Wave */
/** @typedef {{ freq: number, dur: number, type: Wave, vol: number }} Note */
/** @typedef {{ notes: number[], pas: number, type: Wave, vol: number }} Tune */

/** @type {AudioContext | null} */
let actx = null;

/**
 * In a browser, the page may start its sound only once the player has pressed
 * something; a touch screen allows it only as the finger lifts, after the card has
 * taken the press. A note asked for before that waits for the lift, and plays then
 * if it comes soon enough, so that the first tap is heard. The desktop program
 * plays its sounds from the start.
 * @type {{ play: () => void, at: number } | null}
 */
let held = null;
/** A held note older than this at the lift is dropped, ms. */
const HOLD_MS = 1000;
const GESTURES = ["pointerup", "touchend", "keydown", "click"];

const soundAllowed = () =>
  !WEB_APP ||
  /** @type {{ userActivation?: { hasBeenActive: boolean } }} */ (navigator).userActivation
    ?.hasBeenActive !== false;

/** @param {() => void} play */
function holdUntilAllowed(play) {
  if (!held) {
    for (const type of GESTURES) addEventListener(type, release, { capture: true });
  }
  held = { play, at: performance.now() };
}

function release() {
  if (!soundAllowed() || !held) return;
  for (const type of GESTURES) removeEventListener(type, release, { capture: true });
  const { play, at } = held;
  held = null;
  if (performance.now() - at < HOLD_MS) play();
}

/**
 * Plays one note. Muted, unsupported or failing audio is silent; the game goes on.
 * @param {number} freq Hz
 * @param {number} dur seconds
 * @param {Wave} [type]
 * @param {number} [vol] peak gain
 */
export function bip(freq, dur, type = "square", vol = 0.04) {
  if (S.muted) return;
  if (!soundAllowed()) {
    holdUntilAllowed(() => bip(freq, dur, type, vol));
    return;
  }
  try {
    actx ??= new AudioContext();
    if (actx.state === "suspended") actx.resume().catch(() => {});
    const t = actx.currentTime;
    const osc = actx.createOscillator();
    osc.type = type;
    osc.frequency.setValueAtTime(freq, t);
    const gain = actx.createGain();
    gain.gain.setValueAtTime(vol || 0.04, t);
    gain.gain.exponentialRampToValueAtTime(0.0001, t + dur);
    osc.connect(gain).connect(actx.destination);
    osc.start(t);
    osc.stop(t + dur);
  } catch {
    // No sound this time; a failed context is created again by the next note.
  }
}

/**
 * Plays a run of notes, one every `pas` seconds, each lasting 1.6 steps. The mute
 * switch is read as each note starts.
 * @param {Tune} tune
 */
export function melodie({ notes, pas, type, vol }) {
  notes.forEach((freq, i) => {
    const play = () => bip(freq, 1.6 * pas, type, vol);
    if (i === 0) play();
    else setTimeout(play, i * pas * 1000);
  });
}

/** @type {(freq: number, dur: number, type: Wave, vol: number) => Note} */
const note = (freq, dur, type, vol) => ({ freq, dur, type, vol });
/** @type {(notes: number[], pas: number, type: Wave, vol: number) => Tune} */
const tune = (notes, pas, type, vol) => ({ notes, pas, type, vol });

/**
 * The single notes, by sound name; `value` is what the rules pass along (the combo
 * after a click, the duel presses so far, or 1 for on and 0 for off).
 * @type {Partial<Record<SoundName, (value: number) => Note>>}
 */
export const NOTES = {
  click: (combo) => note(380 + 110 * combo, 0.045, "square", 0.03),
  crit: () => note(1245, 0.17, "sawtooth", 0.06),
  duelClick: (presses) => note(300 + 18 * presses, 0.04, "square", 0.03),
  buffEnded: () => note(220, 0.2, "sine", 0.04),
  tab: () => note(480, 0.04, "square", 0.025),
  bulk: () => note(540, 0.05, "square", 0.04),
  soundOn: () => note(660, 0.07, "square", 0.04),
  bgSound: (on) => note(on ? 740 : 330, 0.07, "triangle", 0.04),
  // For the panel, on means the panel shows again.
  panel: (on) => note(on ? 560 : 330, 0.06, "square", 0.04),
  tutoStep: () => note(660, 0.05, "triangle", 0.04),
  signOut: () => note(330, 0.06, "square", 0.04),
  leaderboardRow: () => note(620, 0.04, "square", 0.025),
};

/** @type {Partial<Record<SoundName, Tune>>} */
export const TUNES = {
  goldShows: tune([880, 1174, 1568], 0.09, "triangle", 0.05),
  goldCaught: tune([784, 1046, 1318, 1568], 0.07, "triangle", 0.06),
  paraPopped: tune([392, 294, 196], 0.07, "sawtooth", 0.05),
  duelWon: tune([523, 659, 784, 1046], 0.09, "triangle", 0.055),
  duelLost: tune([330, 247, 165], 0.13, "sawtooth", 0.05),
  rebirth: tune([262, 330, 392, 523, 659], 0.12, "triangle", 0.06),
  buildingBought: tune([523, 784], 0.05, "square", 0.035),
  boostBought: tune([659, 988, 1318], 0.06, "triangle", 0.05),
  levelBought: tune([880, 1318], 0.07, "triangle", 0.05),
  skinBought: tune([659, 880, 1174], 0.07, "triangle", 0.05),
  trophy: tune([659, 880, 1174], 0.08, "triangle", 0.05),
  newRank: tune([392, 523, 659, 880], 0.1, "sawtooth", 0.05),
  bgChosen: tune([587, 880], 0.07, "triangle", 0.05),
  signIn: tune([587, 880, 1174], 0.07, "triangle", 0.05),
  updateFound: tune([587, 784], 0.08, "triangle", 0.04),
};

/**
 * Plays the sound of a named event.
 * @param {SoundName} name
 * @param {number} [value]
 */
export function sound(name, value = 0) {
  const single = NOTES[name];
  if (single) {
    const n = single(value);
    bip(n.freq, n.dur, n.type, n.vol);
    return;
  }
  const run = TUNES[name];
  if (run) melodie(run);
}

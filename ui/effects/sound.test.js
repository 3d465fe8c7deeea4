// The synthesizer against a stand-in audio context: one context for the page, none
// while muted, another try after a failure, and melodies on their steps.
import { test, mock } from "node:test";
import assert from "node:assert/strict";
import { freshGame } from "../../game/testing.js";
import { S } from "../../game/state.js";
import { bip, melodie, sound, NOTES, TUNES } from "./sound.js";

/** @type {{ freq: number, type: string, start: number, stop: number, peak: number, end: number }[]} */
let played = [];
let made = 0;
let failNext = false;

class FakeContext {
  state = "suspended";
  currentTime = 10;
  destination = {};
  resumed = 0;
  constructor() {
    if (failNext) {
      failNext = false;
      throw new Error("no audio device");
    }
    made += 1;
  }
  resume() {
    this.resumed += 1;
    return Promise.resolve();
  }
  createOscillator() {
    const note = { freq: 0, type: "", start: 0, stop: 0, peak: 0, end: 0 };
    played.push(note);
    return {
      set type(/** @type {string} */ t) {
        note.type = t;
      },
      frequency: { setValueAtTime: (/** @type {number} */ v) => (note.freq = v) },
      connect: (/** @type {any} */ gain) => {
        note.peak = gain.peak;
        note.end = gain.end;
        return { connect: () => {} };
      },
      start: (/** @type {number} */ t) => (note.start = t),
      stop: (/** @type {number} */ t) => (note.stop = t),
    };
  }
  createGain() {
    const gain = { peak: 0, end: 0, gain: {} };
    gain.gain = {
      setValueAtTime: (/** @type {number} */ v) => (gain.peak = v),
      exponentialRampToValueAtTime: (/** @type {number} */ v, /** @type {number} */ t) =>
        (gain.end = v === 0.0001 ? t : -1),
    };
    return gain;
  }
}

/** Puts the stand-in where the page looks for its audio context. */
const useFake = () => Object.assign(globalThis, { AudioContext: FakeContext });

test("a context that fails to start costs one note; the next note tries again", () => {
  freshGame();
  useFake();
  played = [];
  failNext = true;
  assert.doesNotThrow(() => bip(440, 0.1));
  assert.equal(made, 0);
  bip(440, 0.1);
  bip(440, 0.1);
  assert.equal(made, 1, "one context for the life of the page");
  assert.equal(played.length, 2);
});

test("a note is a blip: instant attack, decay to 0.0001 over its length", () => {
  freshGame();
  useFake();
  played = [];
  bip(440, 0.2, "triangle", 0.05);
  bip(220, 0.1);
  assert.deepEqual(played, [
    { freq: 440, type: "triangle", start: 10, stop: 10.2, peak: 0.05, end: 10.2 },
    { freq: 220, type: "square", start: 10, stop: 10.1, peak: 0.04, end: 10.1 },
  ]);
});

test("muted, nothing plays; switched back on, the 660 Hz note", () => {
  freshGame({ muted: true });
  const before = made;
  useFake();
  played = [];
  sound("click", 1);
  assert.equal(made, before);
  assert.equal(played.length, 0);
  S.muted = false;
  sound("soundOn");
  assert.deepEqual(
    played.map((n) => n.freq),
    [660],
  );
});

test("click pitch follows the combo: 490 Hz on a new chain, 710 Hz at ×3", () => {
  assert.equal(NOTES.click?.(1).freq, 490);
  assert.equal(NOTES.click?.(3).freq, 710);
  assert.equal(NOTES.duelClick?.(1).freq, 318);
  assert.deepEqual([NOTES.panel?.(0).freq, NOTES.panel?.(1).freq], [330, 560]);
});

test("a melody plays a note per step, each 1.6 steps long, muting silences what is left", (t) => {
  freshGame();
  useFake();
  t.mock.timers.enable({ apis: ["setTimeout"] });
  played = [];
  const tune = /** @type {import("./sound.js").Tune} */ (TUNES.rebirth);
  melodie(tune);
  assert.equal(played.length, 1);
  t.mock.timers.tick(240);
  assert.deepEqual(
    played.map((n) => [n.freq, Math.round((n.stop - n.start) * 1000)]),
    [
      [262, 192],
      [330, 192],
      [392, 192],
    ],
  );
  S.muted = true;
  t.mock.timers.tick(1000);
  assert.equal(played.length, 3);
  S.muted = false;
  mock.reset();
});

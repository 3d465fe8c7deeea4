import { test } from "node:test";
import assert from "node:assert/strict";
import { CALM_STEP_MS, FRAME_MS, stepMs } from "./decorations.js";

test("each decoration steps as often as its picture visibly changes", async (t) => {
  // decoration, its cycle in ms, focused or not, how long it holds a picture (ms,
  // rounded; "frame" for one that plays every frame)
  for (const [
    name,
    cycle,
    focused,
    held,
  ] of /** @type {[string, number, boolean, number | "frame"][]} */ ([
    // The halo of a new game pulses every 3 s, at 1 000 a second every 2.25 s, and
    // at its quickest, every 0.6 s, it steps about every frame.
    ["halo", 3000, true, 87],
    ["halo", 2250, true, 65],
    ["halo", 600, true, 17],
    // The card's bob is repainted with the embers every frame anyway.
    ["bob", 5000, true, "frame"],
    // The tour's ring fades too far, the sweep and the embers travel too fast.
    ["spotpulse", 1800, true, "frame"],
    ["shine", 4500, true, "frame"],
    ["monte", 2400, true, "frame"],
    ["monte", 5000, true, "frame"],
    // Another window focused: a few steps a second for all, the slow ones slower.
    ["halo", 3000, false, CALM_STEP_MS],
    ["monte", 2400, false, CALM_STEP_MS],
    ["bob", 5000, false, CALM_STEP_MS],
  ])) {
    await t.test(`${name}, ${cycle} ms, ${focused ? "focused" : "another window focused"}`, () => {
      const step = stepMs(name, cycle, focused);
      assert.equal(step <= FRAME_MS ? "frame" : Math.round(step), held);
    });
  }
});

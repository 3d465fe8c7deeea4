import { test } from "node:test";
import assert from "node:assert/strict";
import { cubicBezier } from "./glide.js";

test("a cubic-bezier curve gives Chromium's progress for ease, and linear is linear", async (t) => {
  const ease = cubicBezier(0.25, 0.1, 0.25, 1);
  const linear = cubicBezier(0, 0, 1, 1);
  for (const [time, eased] of [
    [0, 0],
    [0.25, 0.4085],
    [0.5, 0.8024],
    [0.75, 0.9605],
    [1, 1],
  ]) {
    await t.test(`at ${time}`, () => {
      assert.equal(Number(ease(time).toFixed(4)), eased);
      assert.equal(Number(linear(time).toFixed(6)), time);
    });
  }
});

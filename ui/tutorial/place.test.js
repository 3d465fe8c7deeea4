import { test } from "node:test";
import assert from "node:assert/strict";
import { cardPlace } from "./tutorial.js";

test("the tutorial's card: right of its target, else left, else centred off the target", () => {
  const card = { w: 340, h: 200 };
  const view = { width: 1360, height: 860 };
  /** @type {[string, { left: number, right: number, top: number, bottom: number }, { width: number, height: number }, { x: number, top: number }][]} */
  const cases = [
    [
      "room on the right",
      { left: 100, right: 500, top: 300, bottom: 500 },
      view,
      { x: 524, top: 300 },
    ],
    [
      "near the right edge",
      { left: 700, right: 1300, top: 300, bottom: 500 },
      view,
      { x: 336, top: 300 },
    ],
    [
      "just fits on the right",
      { left: 600, right: 984, top: 300, bottom: 400 },
      view,
      { x: 1008, top: 300 },
    ],
    [
      "a target at the very top",
      { left: 100, right: 500, top: 2, bottom: 40 },
      view,
      { x: 524, top: 12 },
    ],
    [
      "a target low down",
      { left: 100, right: 500, top: 800, bottom: 840 },
      view,
      { x: 524, top: 648 },
    ],
    [
      "a window too short for both edges",
      { left: 100, right: 500, top: 50, bottom: 90 },
      { width: 1360, height: 150 },
      { x: 524, top: -62 },
    ],
    [
      "a phone: centred below the target",
      { left: 80, right: 310, top: 200, bottom: 360 },
      { width: 390, height: 844 },
      { x: 25, top: 384 },
    ],
    [
      "a phone, target low: centred above it",
      { left: 80, right: 310, top: 600, bottom: 760 },
      { width: 390, height: 844 },
      { x: 25, top: 376 },
    ],
    [
      "wider than the window: never closer than 12 px to the left edge",
      { left: 0, right: 300, top: 100, bottom: 700 },
      { width: 320, height: 800 },
      { x: 12, top: 100 },
    ],
  ];
  for (const [name, r, v, expected] of cases)
    assert.deepEqual(cardPlace(r, card, v), expected, name);
});

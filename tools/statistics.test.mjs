import { test } from "node:test";
import assert from "node:assert/strict";
import { median, quantile } from "./statistics.mjs";

test("a median is the middle value, or the mean of the two middle ones, of the finite values", () => {
  /** @type {[number[], number][]} */
  const cases = [
    [[3, 1, 2], 2],
    [[4, 1, 3, 2], 2.5],
    [[5, NaN, 1, Infinity], 3],
    [[7], 7],
  ];
  for (const [values, expected] of cases) assert.equal(median(values), expected, String(values));
  assert.ok(Number.isNaN(median([])));
});

test("a quantile is the nearest rank among the finite values", () => {
  const hundred = Array.from({ length: 100 }, (_, i) => 100 - i);
  /** @type {[number[], number, number][]} */
  const cases = [
    [hundred, 0.99, 99],
    [hundred, 0.5, 50],
    [hundred, 1, 100],
    [hundred, 0, 1],
    [[NaN, 10, 20], 0.99, 20],
  ];
  for (const [values, share, expected] of cases)
    assert.equal(quantile(values, share), expected, `${share} of ${values.length}`);
  assert.ok(Number.isNaN(quantile([NaN], 0.5)));
});

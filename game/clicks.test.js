import { test } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "./state.js";
import { BUFFS } from "./tables.js";
import { per } from "./formulas.js";
import { FEEDBACK_GAP_MS, pressCard } from "./clicks.js";
import { beginGame } from "./testing.js";

const FRAME_MS = 1000 / 60;

test("the combo follows double-precision sums and stops at 3", () => {
  const { fake } = beginGame();
  /** @type {number[]} */
  const combos = [];
  for (let i = 0; i < 50; i++) {
    pressCard(0, 0);
    combos.push(play.combo);
    fake.advance(100);
  }
  assert.equal(combos[0], 1);
  assert.equal(combos[1], 1.05);
  assert.equal(combos[20], 2.000000000000001);
  assert.equal(combos[40], 2.9999999999999973);
  assert.equal(combos[41], 3);
  assert.equal(Math.max(...combos), 3);
  assert.equal(S.maxCombo, 3);
});

test("a chain lives 1.4 s after each press", async (t) => {
  for (const [gap, expected] of /** @type {[number, number][]} */ ([
    [1399, 1.05],
    [1400, 1],
    [5000, 1],
  ])) {
    await t.test(`${gap} ms later`, () => {
      const { fake } = beginGame();
      pressCard(0, 0);
      fake.advance(gap);
      pressCard(0, 0);
      assert.equal(play.combo, expected);
    });
  }
});

test("the frame drops the combo once its window has passed", () => {
  const { fake } = beginGame();
  pressCard(0, 0);
  fake.advance(100);
  pressCard(0, 0);
  fake.step(1400);
  assert.equal(play.combo, 1.05);
  fake.step(1);
  assert.equal(play.combo, 1);
});

test("a press pays per click times combo, ten times on a critical hit, with its feedback", () => {
  const { fake, shown } = beginGame({ owned: { casque: 100 }, rep: 50 });
  const value = per();
  assert.equal(value, (1 + 1600 * 2 * 0.01) * 2);
  shown.clear();
  fake.draws(0.5);
  pressCard(30, 40);
  fake.advance(100);
  fake.draws(0.0699);
  pressCard(31, 41);
  assert.equal(S.olvane, value + value * 1.05 * 10);
  assert.equal(S.total, S.olvane);
  assert.equal(S.clicks, 2);
  assert.equal(S.crits, 1);
  assert.deepEqual(shown.calls, [
    ["cardHit"],
    ["pop", 30, 40, "+66"],
    ["sparks", 30, 40, 4],
    ["sound", "click", 1],
    ["cardHit"],
    ["critRing"],
    ["pop", 31, 41, "CRIT +693", "crit"],
    ["sparks", 31, 41, 13],
    ["sound", "crit"],
  ]);
});

test("a critical press at combo 3 under a 777 click bonus pays per() × 30", () => {
  const { fake } = beginGame();
  play.buff = { ...BUFFS[1], until: Infinity };
  for (let i = 0; i < 41; i++) {
    pressCard(0, 0);
    fake.advance(10);
  }
  const before = S.olvane;
  fake.draws(0);
  pressCard(0, 0);
  assert.equal(play.combo, 3);
  assert.equal(S.olvane - before, per() * 30);
  assert.equal(per(), 777);
});

test("parasites do not lower a press", () => {
  const { fake } = beginGame({ owned: { casque: 100 } });
  play.parasites = [{ eaten: 0, x: 0, y: 0, dx: 0, dy: 0, cycle: 2, delay: 0 }];
  fake.draws(0.9);
  pressCard(0, 0);
  assert.equal(S.olvane, 1 + 1600 * 0.01);
});

test("trophy 04 comes on the 21st chained press and trophy 39 on the 42nd", () => {
  const { fake, shown } = beginGame();
  /** @param {string} kind */
  const won = (kind) => shown.of("toast").some(([k]) => k === kind);
  // Presses 8 ms apart, and a half-second step after the 20th: the chain holds.
  for (let press = 1; press <= 42; press++) {
    pressCard(0, 0);
    if (press === 20) {
      for (let i = 0; i < 31; i++) fake.step(FRAME_MS);
      assert.equal(won("TROPHÉE 04"), false, "20 presses reach only 1.95");
    }
    fake.advance(8);
  }
  for (let i = 0; i < 31; i++) fake.step(FRAME_MS);
  assert.equal(won("TROPHÉE 04"), true);
  assert.equal(won("TROPHÉE 39"), true);
});

test("presses faster than a finger at ease share their number, each still counted and heard", async (t) => {
  for (const [gap, numbers] of /** @type {[number, number][]} */ ([
    [100, 20],
    [FEEDBACK_GAP_MS, 20],
    [40, 11],
    [5, 3],
  ])) {
    await t.test(`20 presses ${gap} ms apart`, () => {
      const { fake, shown } = beginGame({ owned: { casque: 100 } });
      shown.clear();
      let gained = 0;
      for (let i = 0; i < 20; i++) {
        const before = S.olvane;
        pressCard(i, 2 * i);
        gained += S.olvane - before;
        fake.step(gap);
      }
      // The last gathered presses show with a frame once their wait is over.
      for (let i = 0; i < 10; i++) fake.step(FRAME_MS);
      assert.equal(S.clicks, 20);
      assert.equal(play.combo, 1.9500000000000008, "the chain climbs with every press");
      assert.equal(shown.of("sound").filter(([name]) => name === "click").length, 20);
      const pops = shown.of("pop");
      assert.equal(pops.length, numbers);
      assert.equal(shown.of("sparks").length, numbers);
      const shownSum = pops.reduce((sum, [, , text]) => sum + Number(String(text).slice(1)), 0);
      assert.ok(Math.abs(shownSum - gained) <= numbers, "the numbers add up to the gain");
      assert.deepEqual(pops.at(-1)?.slice(0, 2), [19, 38], "where the last press landed");
    });
  }
});

import { test } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "./state.js";
import { FOES } from "./tables.js";
import { rank, repGain } from "./formulas.js";
import { foeScore, pressMash, startDuel } from "./duels.js";
import { beginGame, row } from "./testing.js";

/** @param {string} id */
const foe = (id) => row(FOES, id);

/**
 * Plays one duel against f with the given presses, through the frames, and returns
 * what the box showed.
 * @param {ReturnType<typeof beginGame>} game
 * @param {import("./tables.js").Foe} f
 * @param {number} presses
 */
function duel(game, f, presses) {
  startDuel(f);
  for (let i = 0; i < presses; i++) pressMash(0, 0);
  game.fake.step(6000);
  const result = game.shown.of("duelResult").at(-1);
  game.fake.step(2000);
  return result;
}

test("each opponent is beaten only by strictly more presses than its final score", async (t) => {
  /** @type {[string, number][]} */
  const needed = [
    ["pnj", 21],
    ["tiktok", 32],
    ["sigma", 43],
    ["mimzu", 48],
    ["midas", 53],
    ["toi", 63],
    ["vide", 73],
    ["brulin", 85],
  ];
  for (const [id, presses] of needed) {
    await t.test(id, () => {
      const f = foe(id);
      assert.equal(foeScore(f) + 1, presses);
      const game = beginGame({ olvane: 2 * f.stake });
      assert.equal(duel(game, f, presses - 1)?.[0], false, "a tie loses");
      assert.equal(duel(game, f, presses)?.[0], true);
      assert.deepEqual([S.wins, S.losses, S.olvane], [1, 1, 2 * f.stake]);
    });
  }
});

test("against the first opponent: the texts, the bank and the counters", () => {
  const game = beginGame({ olvane: 1e4, total: 5e4 });
  const totalBefore = S.total;
  const repBefore = repGain();
  assert.deepEqual(duel(game, foe("pnj"), 20), [false, "PERDU · - 10 k"]);
  assert.equal(S.olvane, 0);
  S.olvane = 1e4;
  assert.deepEqual(duel(game, foe("pnj"), 21), [true, "GAGNÉ · + 20 k"]);
  assert.equal(S.olvane, 2e4);
  assert.equal(S.total, totalBefore, "duel money is never earned");
  assert.equal(repGain(), repBefore);
  assert.equal(rank()[1], "Side character");
  assert.deepEqual(S.battus, { pnj: true });
  assert.deepEqual(
    game.shown.of("sound").filter(([n]) => n === "duelWon" || n === "duelLost"),
    [["duelLost"], ["duelWon"]],
  );
});

test("a bank of exactly the stake starts a duel and is empty during it", () => {
  const game = beginGame({ olvane: 1e4 });
  startDuel(foe("pnj"));
  assert.equal(S.olvane, 0);
  assert.deepEqual(game.shown.of("showDuel"), [["RANDOM PNJ"]]);
  startDuel(foe("pnj"));
  assert.equal(S.olvane, 0);
});

test("not enough olvane: nothing happens", () => {
  const game = beginGame({ olvane: 1e4 - 1 });
  startDuel(foe("pnj"));
  assert.equal(play.duel, null);
  assert.equal(S.olvane, 1e4 - 1);
  assert.deepEqual(game.shown.of("showDuel"), []);
});

test("streaks: three wins set the best streak, a loss clears only the current one", () => {
  const game = beginGame({ olvane: 1e9 });
  for (let i = 0; i < 3; i++) duel(game, foe("pnj"), 21);
  assert.equal(S.bestStreak, 3);
  duel(game, foe("pnj"), 0);
  assert.deepEqual([S.streak, S.bestStreak], [0, 3]);
});

test("beating MIDAS writes both the beaten list and the older flag", () => {
  const game = beginGame({ olvane: 1e13 });
  duel(game, foe("midas"), 53);
  assert.equal(S.beatMidas, true);
  assert.equal(S.battus.midas, true);
});

test("the box follows both scores, shows the result for 2 s, then closes", () => {
  const game = beginGame({ olvane: 1e17 });
  startDuel(foe("toi"));
  assert.deepEqual(game.shown.of("showDuel"), [["TOI, MAIS EN MIEUX"]]);
  game.fake.step(50);
  assert.deepEqual(game.shown.of("duelFrame").at(-1), [5.95, 0, 10.4 * (6 - 5.95), 1]);
  for (let i = 0; i < 3; i++) pressMash(4, 5);
  assert.deepEqual(game.shown.of("pop").at(-1), [4, 5, "+1"]);
  assert.deepEqual(game.shown.of("sparks").at(-1), [4, 5, 3]);
  assert.deepEqual(game.shown.of("sound").at(-1), ["duelClick", 3]);
  game.fake.step(1000);
  const [left, me, foeNow, m] = /** @type {number[]} */ (game.shown.of("duelFrame").at(-1));
  assert.ok(Math.abs(left - 4.95) < 1e-9);
  assert.equal(me, 3);
  assert.ok(Math.abs(foeNow - 10.4 * 1.05) < 1e-9);
  assert.equal(m, foeNow, "the leader has a full bar");

  game.fake.step(4950);
  assert.equal(play.duel?.done, true);
  startDuel(foe("pnj"));
  pressMash(0, 0);
  assert.equal(play.duel?.f.id, "toi", "another opponent waits for the box to close");
  assert.equal(play.duel?.me, 3, "presses after the end do not count");
  game.fake.step(1999);
  assert.deepEqual(game.shown.of("hideDuel"), []);
  game.fake.step(1);
  assert.deepEqual(game.shown.of("hideDuel"), [[]]);
  assert.equal(play.duel, null);
  assert.equal(game.shown.of("build").length, 2, "the view is rebuilt once the box closes");
});

test("a duel left running while hidden ends on the first frame back, counting late presses", () => {
  const game = beginGame({ olvane: 1e4 });
  startDuel(foe("pnj"));
  game.fake.advance(60e3);
  for (let i = 0; i < 21; i++) pressMash(0, 0);
  game.fake.runFrame();
  assert.equal(S.wins, 1);
});

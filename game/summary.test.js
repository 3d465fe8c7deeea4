import { test } from "node:test";
import assert from "node:assert/strict";
import { rankOf, summarize, summaryOf } from "./summary.js";
import { RANKS } from "./tables.js";
import { everythingOwned } from "./testing.js";

test("a record sums up from its own fields; anything not a count counts nothing", () => {
  const full = everythingOwned();
  assert.deepEqual(summarize(full), {
    earned: full.ever + full.total,
    thisLife: full.total,
    rep: full.rep,
    rebirths: full.lives,
    trophies: full.won.length,
    duelsWon: full.wins,
    playedAt: full.at,
  });
  const junk = { ever: "9", total: -5, rep: null, lives: NaN, won: { 0: true }, wins: Infinity };
  assert.deepEqual(Object.values(summarize(junk)), [0, 0, 0, 0, 0, 0, 0]);
  assert.equal(summarize({ won: [true, null, 1, 0, "x"] }).trophies, 3);
  assert.equal(
    summarize({ ever: Number.MAX_VALUE, total: Number.MAX_VALUE }).earned,
    Number.MAX_VALUE,
  );
  assert.deepEqual(summaryOf({ earned: 5, thisLife: "5", extra: 1 }), {
    ...summarize({}),
    earned: 5,
  });
  assert.deepEqual(summaryOf(null), summarize({}));
});

test("the rank of a summed-up game is the one its life's total reached", () => {
  assert.equal(rankOf(summarize({})), RANKS[0][1]);
  assert.equal(rankOf(summarize({ total: RANKS[3][0] })), RANKS[3][1]);
  assert.equal(rankOf(summarize({ total: RANKS[3][0] - 1, ever: 1e300 })), RANKS[2][1]);
});

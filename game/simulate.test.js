// The headless game as the simulator plays it: the real start-up and frame loop,
// a scripted player, simulated time.
import { test } from "node:test";
import assert from "node:assert/strict";
import { S } from "./state.js";
import { serialize } from "./save.js";
import { trophees } from "./formulas.js";
import { simulate } from "../tools/simulate.mjs";

test("a scripted player gets through the first ranks, events and duels in 20 minutes", () => {
  const run = simulate({ hours: 1 / 3, seed: 7 });
  const reached = run.milestones.map((m) => m.what);
  for (const rank of ['rank 1 "Figurant"', 'rank 4 "Sigma"', 'rank 5 "Gigachad"'])
    assert.ok(reached.includes(rank), rank);
  assert.ok(reached.includes("10 trophies"));
  assert.ok(S.dorees >= 3, "coins come every 2 to 5 minutes and are all caught");
  assert.ok(S.paras >= 1);
  assert.ok(S.wins >= 1);
  assert.equal(S.losses, 0, "only duels it can win");
  assert.ok(trophees() >= 15);
  const saved = JSON.parse(String(run.storage.getItem("olvaneSave")));
  assert.ok(S.clicks - saved.clicks <= 3, "saved within the last half second");
  assert.deepEqual([saved.owned, saved.boosts, saved.won], [S.owned, S.boosts, S.won]);
  const times = run.milestones.map((m) => m.at);
  assert.deepEqual(
    times,
    [...times].sort((a, b) => a - b),
  );
});

test("the same seed plays the same game", () => {
  simulate({ hours: 0.05, seed: 3 });
  const first = serialize();
  simulate({ hours: 0.05, seed: 3 });
  assert.equal(serialize(), first);
  simulate({ hours: 0.05, seed: 4 });
  assert.notEqual(serialize(), first);
});

test("a late game past the largest double plays on with finite amounts", () => {
  const most = Number.MAX_VALUE;
  const run = simulate({
    hours: 0.1,
    seed: 5,
    record: { olvane: most, total: most, ever: most, rep: 1e300, owned: { concept: 300 } },
  });
  const saved = JSON.parse(String(run.storage.getItem("olvaneSave")));
  for (const field of /** @type {const} */ (["olvane", "total", "ever", "rep"])) {
    assert.ok(Number.isFinite(S[field]), field);
    assert.ok(Number.isFinite(saved[field]), `saved ${field}`);
  }
  assert.ok(!run.milestones.some((m) => m.what.startsWith("numbers overflow")));
});

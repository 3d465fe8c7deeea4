import { test } from "node:test";
import assert from "node:assert/strict";
import { S } from "./state.js";
import { COPIES_KEY, DAYS_KEPT, EVERY_MS, LAST_KEPT, copies, pruned } from "./copies.js";
import { SAVE_KEY, loadState, replaceGame, resetGame, saveState } from "./save.js";
import { fakePlatform, freshGame } from "./testing.js";

const DAY = 86_400_000;
const MINUTE = 60_000;

test("playing keeps a copy every ten minutes, only of a game that changed", () => {
  const fake = fakePlatform();
  const storage = freshGame({ tuto: true }, fake.clock.wall);
  saveState();
  assert.equal(copies().length, 0, "a game that earned nothing has nothing to keep");
  S.total = 10;
  saveState();
  assert.equal(copies().length, 1, "the first save of a run with no copy takes one");
  for (let played = 0; played < EVERY_MS - MINUTE; played += MINUTE) {
    fake.advance(MINUTE);
    S.olvane += 1;
    saveState();
  }
  assert.equal(copies().length, 1);
  fake.advance(MINUTE);
  saveState();
  assert.equal(copies().length, 2);
  assert.equal(JSON.parse(copies()[0].record).olvane, S.olvane, "newest first");
  fake.advance(EVERY_MS);
  S.at += 1;
  saveState();
  assert.equal(copies().length, 2, "a game that only changed its save time is not copied again");
  assert.ok(storage.items.has(COPIES_KEY));
});

test("the last twelve copies stay, and the newest of each of the last seven days", () => {
  const now = Date.UTC(2026, 11, 14, 12);
  // Two weeks of play, a copy every three hours, newest first.
  const list = Array.from({ length: 14 * 8 }, (_, i) => ({
    at: now - i * 3 * 60 * MINUTE,
    why: "jeu",
    record: "{}",
  }));
  const kept = pruned(list, now);
  assert.deepEqual(kept.slice(0, LAST_KEPT), list.slice(0, LAST_KEPT));
  const older = kept.slice(LAST_KEPT);
  const days = older.map((c) => new Date(c.at).toDateString());
  assert.equal(new Set(days).size, days.length, "one a day beyond the last twelve");
  assert.ok(older.every((c) => now - c.at < DAYS_KEPT * DAY));
  assert.ok(older.length >= DAYS_KEPT - 3, `${older.length} daily copies`);
});

test("a reset leaves the copies; replacing the game copies it first and loads the other by the load rules", () => {
  const fake = fakePlatform();
  const storage = freshGame({ olvane: 5000, total: 9000, tuto: true }, fake.clock.wall);
  saveState();
  fake.answer = true;
  resetGame(
    () => true,
    () => {},
  );
  assert.equal(storage.items.has(SAVE_KEY), false);
  assert.equal(copies().length, 1, "the copies survive a full reset");

  loadState(fake.clock.wall);
  S.olvane = 77;
  let reloads = 0;
  const other = JSON.stringify({ olvane: -3, total: "beaucoup", rep: 12 });
  assert.equal(
    replaceGame(other, "avant un import", () => reloads++),
    true,
  );
  assert.equal(reloads, 1);
  assert.deepEqual(
    [copies()[0].why, JSON.parse(copies()[0].record).olvane],
    ["avant un import", 77],
  );
  S.olvane = 78;
  saveState();
  assert.equal(storage.items.get(SAVE_KEY), other, "nothing writes this game over the other");
  loadState(fake.clock.wall);
  assert.deepEqual([S.olvane, S.total, S.rep], [0, 0, 12], "values out of bounds load as at start");
});

test("a game is not replaced when its copy cannot be kept", () => {
  const fake = fakePlatform();
  const storage = freshGame({ olvane: 10 }, fake.clock.wall);
  const setItem = storage.setItem;
  storage.setItem = (key, value) => {
    if (key === COPIES_KEY) throw new DOMException("full", "QuotaExceededError");
    setItem.call(storage, key, value);
  };
  let reloads = 0;
  assert.equal(
    replaceGame("{}", "avant un import", () => reloads++),
    false,
  );
  assert.equal(reloads, 0);
  assert.equal(JSON.parse(storage.items.get(SAVE_KEY)).olvane, 10);
});

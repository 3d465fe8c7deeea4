import { test } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "./state.js";
import { checkTrophies, TROPHIES } from "./trophies.js";
import { beginGame } from "./testing.js";

test("one pass awards every trophy that holds, in table order, each with its notice and sound", () => {
  const { shown } = beginGame();
  shown.clear();
  play.view = "tr";
  S.clicks = 500;
  S.crits = 1;
  checkTrophies();
  assert.deepEqual(shown.calls, [
    ["toast", "TROPHÉE 01", "PREMIER REGARD"],
    ["sound", "trophy"],
    ["build"],
    ["toast", "TROPHÉE 03", "COUP CRITIQUE"],
    ["sound", "trophy"],
    ["build"],
    ["toast", "TROPHÉE 05", "DOIGT CASSÉ"],
    ["sound", "trophy"],
    ["build"],
  ]);
  shown.clear();
  checkTrophies();
  assert.deepEqual(shown.calls, [], "a trophy is awarded once");
});

test("the last trophy comes in the very pass that completes the others", () => {
  const won = TROPHIES.map((_, i) => i !== 5 && i !== 91);
  const { shown } = beginGame({ won, clicks: 9999 });
  shown.clear();
  checkTrophies();
  assert.deepEqual(shown.of("toast"), []);
  S.clicks = 1e4;
  checkTrophies();
  assert.deepEqual(shown.of("toast"), [
    ["TROPHÉE 06", "TENDINITE"],
    ["TROPHÉE 92", "OLVANE PLATINE"],
  ]);
  assert.equal(shown.of("build").length, 0, "no rebuild outside the trophy view");
});

test("a trophy won early in the pass raises production for the later rows", () => {
  // 26 copies of the third building make 832 per second; all four cats add 11 %
  // per trophy. Trophy 17 (won at start) brings it to 923, and trophy 01 lifts it
  // past the 1 k of trophy 12 in the same pass.
  const cats = { "chat-0": true, "chat-1": true, "chat-2": true, "chat-3": true };
  const { shown } = beginGame({ owned: { ralenti: 26 }, boosts: cats });
  assert.deepEqual(
    shown.of("toast").map(([kind]) => kind),
    ["TROPHÉE 17"],
  );
  shown.clear();
  S.clicks = 1;
  checkTrophies();
  assert.deepEqual(
    shown.of("toast").map(([kind]) => kind),
    ["TROPHÉE 01", "TROPHÉE 12"],
  );
});

test("trophies earned by the offline gain are awarded at start", () => {
  const wall = 1_700_000_000_000;
  const { shown } = beginGame({ owned: { casque: 10 }, at: wall - 3600e3 }, { wall });
  const kinds = shown.of("toast").map(([kind]) => kind);
  assert.ok(kinds.includes("TROPHÉE 08"));
  assert.ok(kinds.includes("TROPHÉE 02"), "1 k earned while closed");
});

import { test } from "node:test";
import assert from "node:assert/strict";
import { S } from "./state.js";
import {
  closeGame,
  nextBgop,
  stepBgop,
  toggleBgSon,
  toggleMute,
  togglePanneau,
} from "./settings.js";
import { beginGame, useHostBridge } from "./testing.js";

test("the opacity button: up by 15 points, and back to 15 % from 95 % or more", () => {
  beginGame();
  const seen = [];
  for (let i = 0; i < 14; i++) {
    stepBgop();
    seen.push(Math.round(S.bgop * 100));
  }
  assert.deepEqual(seen, [65, 80, 95, 15, 30, 45, 60, 75, 90, 100, 15, 30, 45, 60]);
  /** @type {[number, number][]} */
  const cases = [
    [0.95, 0.15],
    [0.9, 1],
    [1, 0.15],
    [0.3, 0.45],
    [1.4, 0.15],
  ];
  for (const [from, to] of cases)
    assert.equal(nextBgop(from).toFixed(10), to.toFixed(10), `${from}`);
});

test("each settings switch changes its field, then shows it and plays its note", () => {
  /** @type {[string, () => void, keyof typeof S, string, [string, ...unknown[]][]][]} */
  const cases = [
    ["mute", toggleMute, "muted", "reglages", [["sound", "soundOn"]]],
    ["video sound", toggleBgSon, "bgson", "appliqueBgSon", [["playBg"], ["sound", "bgSound", 1]]],
    ["panel", togglePanneau, "solo", "majPanneau", [["sound", "panel", 0]]],
  ];
  for (const [name, press, field, shows, then] of cases) {
    const { shown } = beginGame();
    shown.clear();
    press();
    assert.equal(S[field], true, name);
    assert.deepEqual(shown.calls, [[shows], ...then], name);
    shown.clear();
    press();
    assert.equal(S[field], false, name);
    assert.deepEqual(shown.calls[0], [shows], name);
  }
});

test("switching back: the panel shows with 560 Hz's note, the video's sound goes quiet without a play request", () => {
  const { shown } = beginGame({ solo: true, bgson: true });
  shown.clear();
  togglePanneau();
  toggleBgSon();
  assert.deepEqual(shown.calls, [
    ["majPanneau"],
    ["sound", "panel", 1],
    ["appliqueBgSon"],
    ["sound", "bgSound", 0],
  ]);
});

test("start-up shows the loaded settings and the saved panel state", () => {
  const { shown } = beginGame({ solo: true, muted: true });
  for (const name of /** @type {const} */ (["reglages", "appliqueBgSon", "majPanneau"]))
    assert.equal(shown.of(name).length, 1, name);
});

test("the close button writes the record as it stands, then closes the window", () => {
  const { storage } = beginGame();
  const calls = useHostBridge();
  /** @type {string[]} */
  const order = [];
  const setItem = storage.setItem.bind(storage);
  storage.setItem = (key, value) => (order.push(`save ${key}`), setItem(key, value));
  const close = calls.push.bind(calls);
  calls.push = (...items) => (order.push(String(items[0][0])), close(...items));
  S.clicks = 7;
  const at = S.at;
  closeGame();
  assert.deepEqual(order, ["save olvaneSave", "window.close"]);
  const saved = JSON.parse(/** @type {string} */ (storage.getItem("olvaneSave")));
  assert.equal(saved.clicks, 7);
  assert.equal(saved.at, at, "the close does not stamp the time");
  useHostBridge(null);
});

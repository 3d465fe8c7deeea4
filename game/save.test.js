import { test } from "node:test";
import assert from "node:assert/strict";
import { S } from "./state.js";
import { UP } from "./tables.js";
import {
  KEPT_ASIDE_MAX,
  loadState,
  resetGame,
  saveState,
  serialize,
  RESET_QUESTION,
} from "./save.js";
import { store, useStorage } from "./store.js";
import { freshGame, memoryStorage, recordScreen } from "./testing.js";

const NOW = 1_700_000_000_000;

test("a new game starts from the defaults", () => {
  freshGame(undefined, NOW);
  assert.equal(S.olvane, 0);
  assert.equal(S.maxCombo, 1);
  assert.equal(S.bgop, 0.5);
  assert.equal(S.sucreAt, NOW);
  assert.equal(S.at, NOW);
  assert.equal(S.muted, false);
  assert.deepEqual(
    Object.keys(S.owned),
    UP.map((u) => u.id),
  );
  assert.ok(Object.values(S.owned).every((n) => n === 0));
  assert.deepEqual(S.boosts, {});
  assert.deepEqual(S.skins, { base: true });
  assert.equal(S.skin, "base");
  assert.equal(S.won.length, 92);
  assert.ok(S.won.every((w) => w === null));
  assert.deepEqual(S.battus, {});
});

test("stored fields load by their rules", () => {
  /** @type {[string, object, (s: typeof S) => unknown, unknown][]} */
  const cases = [
    ["number stored as text", { olvane: "12" }, (s) => s.olvane, 0],
    ["missing maxCombo", {}, (s) => s.maxCombo, 1],
    ["null number", { total: null }, (s) => s.total, 0],
    ["finite number kept", { total: 1.5e300 }, (s) => s.total, 1.5e300],
    ["bgop below the floor", { bgop: 0.15 }, (s) => s.bgop, 0.3],
    ["bgop of 1", { bgop: 1 }, (s) => s.bgop, 1],
    ["bgop as text", { bgop: "0.9" }, (s) => s.bgop, 0.5],
    ["flag from a truthy list", { muted: [] }, (s) => s.muted, true],
    ["flag from 0", { tuto: 0 }, (s) => s.tuto, false],
    ["flag from empty text", { solo: "" }, (s) => s.solo, false],
    [
      "unknown building dropped",
      { owned: { casque: 3, fusee: 9 } },
      (s) => s.owned.fusee,
      undefined,
    ],
    ["known building kept", { owned: { casque: 3 } }, (s) => s.owned.casque, 3],
    ["missing building at 0", { owned: { casque: 3 } }, (s) => s.owned.regard, 0],
    ["owned not a map", { owned: 7 }, (s) => s.owned.casque, 0],
    ["level as text", { niveaux: { casque: "2" } }, (s) => s.niveaux.casque, 0],
    ["fractional count not corrected", { owned: { casque: 2.5 } }, (s) => s.owned.casque, 2.5],
    ["empty skins stay empty", { skins: {} }, (s) => s.skins, {}],
    ["unknown boost kept", { boosts: { vieux: true } }, (s) => s.boosts, { vieux: true }],
    ["boosts not a map", { boosts: true }, (s) => s.boosts, {}],
    ["skin as stored", { skin: "inconnu" }, (s) => s.skin, "inconnu"],
    ["skin not a text", { skin: 4 }, (s) => s.skin, "base"],
    ["won of 100 entries", { won: Array(100).fill(true) }, (s) => s.won.length, 92],
    ["won of 3 entries", { won: [true, 1, null] }, (s) => s.won.slice(0, 4), [true, 1, null, null]],
    ["won not a list", { won: { 0: true } }, (s) => s.won.filter(Boolean).length, 0],
    ["no at", { olvane: 5 }, (s) => s.at, NOW],
    ["no sucreAt", { olvane: 5 }, (s) => s.sucreAt, NOW],
    ["keys beyond the 34 ignored", { extra: 1 }, (s) => Object.hasOwn(s, "extra"), false],
  ];
  for (const [name, record, read, expected] of cases) {
    freshGame(record, NOW);
    assert.deepEqual(read(S), expected, name);
  }
});

/** Nested lists, deeper than the engine can write back. @param {number} depth */
const deep = (depth) => "[".repeat(depth) + "]".repeat(depth);

test("hostile records load within bounds; a copy is kept aside when a value was refused", (t) => {
  t.mock.method(console, "warn", () => {});
  const YEAR = 365 * 24 * 3600e3;
  /** @type {[string, string, (s: typeof S) => unknown, unknown, boolean][]} */
  const cases = [
    ["huge count", '{"clicks":1e300}', (s) => s.clicks, 0, true],
    ["count past exact integers", '{"wins":9007199254740993}', (s) => s.wins, 0, true],
    ["negative bank", '{"olvane":-5}', (s) => s.olvane, 0, true],
    ["negative copies", '{"owned":{"casque":-2}}', (s) => s.owned.casque, 0, true],
    [
      "copies of opposite signs",
      '{"owned":{"regard":1e300,"casque":-1e300}}',
      (s) => [s.owned.regard, s.owned.casque],
      [0, 0],
      true,
    ],
    ["negative reputation", '{"rep":-1e300}', (s) => s.rep, 0, true],
    ["overflowing number", '{"olvane":1e999}', (s) => s.olvane, 0, true],
    ["bank as text", '{"olvane":"12"}', (s) => s.olvane, 0, true],
    ["combo past its ceiling", '{"maxCombo":40}', (s) => s.maxCombo, 1, true],
    ["flag from a list", '{"muted":[[[]]]}', (s) => s.muted, true, false],
    [
      "deep junk in a map",
      `{"boosts":{"x":${deep(5000)}},"skins":{"base":true,"rose":0}}`,
      (s) => [s.boosts, s.skins],
      [{ x: true }, { base: true }],
      true,
    ],
    [
      "deep junk in the trophies",
      `{"won":[true,${deep(5000)}]}`,
      (s) => s.won.slice(0, 3),
      [true, true, null],
      true,
    ],
    ["not an object", "[1,2]", (s) => s.olvane, 0, true],
    ["not JSON", "{cassé", (s) => s.olvane, 0, true],
    ["a future sugar time", `{"sucreAt":${NOW + YEAR}}`, (s) => s.sucreAt, NOW, false],
    [
      "the largest bank",
      `{"olvane":${Number.MAX_VALUE}}`,
      (s) => s.olvane,
      Number.MAX_VALUE,
      false,
    ],
    ["huge reputation", '{"rep":1e300}', (s) => s.rep, 1e300, false],
    ["an older trophy entry", '{"won":[1,true]}', (s) => s.won.slice(0, 2), [1, true], false],
  ];
  for (const [name, text, get, expected, keptAside] of cases) {
    const storage = freshGame(text, NOW);
    assert.deepEqual(get(S), expected, name);
    assert.equal(storage.items.get("olvaneSaveIllisible") === text, keptAside, name);
    assert.doesNotThrow(() => saveState(), name);
    const saved = JSON.parse(storage.items.get("olvaneSave"));
    for (const field of ["olvane", "total", "ever", "rep"])
      assert.ok(Number.isFinite(saved[field]), `${name}: ${field}`);
  }
});

test("every record set aside is kept, never over an earlier copy, and told once", (t) => {
  t.mock.method(console, "warn", () => {});
  const shown = recordScreen();
  const storage = memoryStorage();
  useStorage(storage);
  const bad = (/** @type {number} */ i) => `{"olvane":"${i}"}`;
  for (let i = 1; i <= KEPT_ASIDE_MAX + 1; i++) {
    storage.setItem("olvaneSave", bad(i));
    loadState(NOW);
    // The same record found again (its save failed) is not copied twice.
    storage.setItem("olvaneSave", bad(i));
    loadState(NOW);
    saveState();
    assert.equal(JSON.parse(storage.items.get("olvaneSave")).olvane, 0);
  }
  const kept = [...storage.items].filter(([key]) => key.startsWith("olvaneSaveIllisible"));
  assert.deepEqual(
    kept.map(([, text]) => text),
    Array.from({ length: KEPT_ASIDE_MAX }, (_, i) => bad(i + 1)),
    "a full history keeps its earliest copies",
  );
  assert.equal(
    shown.of("toast").filter(([kind]) => kind === "SAUVEGARDE ILLISIBLE").length,
    2 * KEPT_ASIDE_MAX,
    "one notification per start that set a record aside",
  );
  assert.deepEqual(shown.of("toast")[0], ["SAUVEGARDE ILLISIBLE", "une copie est mise de côté"]);
});

test("a record that cannot be kept aside is not saved over", (t) => {
  t.mock.method(console, "warn", () => {});
  const storage = memoryStorage();
  storage.setItem("olvaneSave", "{cassé");
  const setItem = storage.setItem;
  storage.setItem = (key, value) => {
    if (key.startsWith("olvaneSaveIllisible")) throw new DOMException("full", "QuotaExceededError");
    setItem(key, value);
  };
  const shown = recordScreen();
  useStorage(storage);
  loadState(NOW);
  S.olvane = 99;
  saveState();
  assert.equal(storage.items.get("olvaneSave"), "{cassé");
  assert.deepEqual(shown.of("toast"), [
    ["STOCKAGE PLEIN", "la partie continue sans être enregistrée"],
  ]);
});

test("a failed read at start never leads to a save over the record", (t) => {
  /** @param {"record" | "nothing"} holds what storage holds once it reads again */
  const start = (holds) => {
    const storage = memoryStorage();
    if (holds === "record") storage.setItem("olvaneSave", '{"olvane":500}');
    const getItem = storage.getItem;
    let failures = 1;
    storage.getItem = (key) => {
      if (failures-- > 0) throw new DOMException("I/O", "UnknownError");
      return getItem(key);
    };
    useStorage(storage);
    loadState(NOW);
    return storage;
  };
  t.mock.method(console, "warn", () => {});

  const storage = start("record");
  assert.equal(S.olvane, 0, "the game plays on in memory");
  S.olvane = 7;
  saveState();
  saveState();
  assert.equal(storage.items.get("olvaneSave"), '{"olvane":500}');
  loadState(NOW);
  assert.equal(S.olvane, 500, "the next start with working storage finds the record");

  const empty = start("nothing");
  S.olvane = 7;
  saveState();
  assert.equal(JSON.parse(empty.items.get("olvaneSave")).olvane, 7, "nothing stored: saves start");
});

test("a full storage keeps the game in memory and says so once", () => {
  const shown = recordScreen();
  const storage = memoryStorage();
  let full = true;
  const setItem = storage.setItem;
  storage.setItem = (key, value) => {
    if (full) throw new DOMException("quota", "QuotaExceededError");
    setItem(key, value);
  };
  useStorage(storage);
  loadState(NOW);
  S.olvane = 42;
  for (let i = 0; i < 5; i++) saveState();
  assert.deepEqual(shown.of("toast"), [
    ["STOCKAGE PLEIN", "la partie continue sans être enregistrée"],
  ]);
  assert.equal(S.olvane, 42);
  full = false;
  saveState();
  assert.equal(JSON.parse(storage.items.get("olvaneSave")).olvane, 42);
});

test("a stored value that is not an object gives a new game", () => {
  for (const text of ["42", "null", "[1,2]", '"texte"']) {
    freshGame(text, NOW);
    assert.equal(S.olvane, 0, text);
    assert.equal(S.won.length, 92, text);
  }
});

test("an unreadable record is kept aside and the game starts anew", (t) => {
  t.mock.method(console, "warn", () => {});
  const storage = freshGame("{pas du json", NOW);
  assert.equal(S.olvane, 0);
  assert.equal(storage.items.get("olvaneSaveIllisible"), "{pas du json");
  saveState();
  assert.equal(storage.items.get("olvaneSaveIllisible"), "{pas du json");
  assert.equal(JSON.parse(storage.items.get("olvaneSave")).olvane, 0);
});

test("saving writes the 34 keys in order with exact values", () => {
  const storage = freshGame({ olvane: 0.1 + 0.2, won: [1, true], bgop: 0.15 }, NOW);
  S.total = Infinity;
  S.skins.rose = true;
  saveState();
  const text = storage.items.get("olvaneSave");
  const saved = JSON.parse(text);
  assert.deepEqual(Object.keys(saved), [
    "olvane",
    "total",
    "ever",
    "clicks",
    "crits",
    "bought",
    "maxCombo",
    "rep",
    "lives",
    "wins",
    "losses",
    "streak",
    "bestStreak",
    "dorees",
    "paras",
    "sucre",
    "sucreAt",
    "beatMidas",
    "offlineUsed",
    "muted",
    "tuto",
    "bgson",
    "solo",
    "bgop",
    "owned",
    "niveaux",
    "boosts",
    "skins",
    "skin",
    "won",
    "battus",
    "fondPose",
    "seenReset",
    "siteSave",
    "at",
  ]);
  assert.equal(saved.olvane, 0.30000000000000004);
  assert.equal(saved.total, null, "a non-finite number is written as null");
  assert.deepEqual(saved.won.slice(0, 3), [1, true, null]);
  assert.equal(saved.won.length, 92);
  assert.deepEqual(
    Object.keys(saved.owned),
    UP.map((u) => u.id),
  );
  assert.deepEqual(saved.skins, { base: true, rose: true });
  assert.equal(saved.bgop, 0.3);
});

test("a saved record loads back equal", () => {
  const storage = freshGame(undefined, NOW);
  Object.assign(S, { olvane: 123.456, clicks: 9, muted: true, skin: "rose", sucre: 2 });
  S.owned.casque = 12;
  S.niveaux.avant = 3;
  S.boosts["casque-1"] = true;
  S.battus.pnj = true;
  S.won[4] = true;
  saveState();
  const before = serialize();
  useStorage(storage);
  loadState(NOW + 5000);
  assert.equal(serialize(), before);
});

test("the game starts and runs when every storage access throws", () => {
  useStorage(memoryStorage({ failing: true }));
  loadState(NOW);
  assert.equal(S.olvane, 0);
  assert.doesNotThrow(() => saveState());
  assert.equal(store("olvaneSave"), undefined);
});

test("a declined reset changes nothing; a confirmed one removes the record and never saves again", () => {
  const storage = freshGame({ olvane: 50 }, NOW);
  storage.setItem("olvaneJeton", "jeton");
  /** @type {string[]} */
  const asked = [];
  let reloads = 0;
  resetGame(
    (q) => (asked.push(q), false),
    () => reloads++,
  );
  assert.equal(reloads, 0);
  assert.ok(storage.items.has("olvaneSave"));
  resetGame(
    (q) => (asked.push(q), true),
    () => reloads++,
  );
  assert.deepEqual(asked, [RESET_QUESTION, RESET_QUESTION]);
  assert.equal(RESET_QUESTION, "Tout remettre à zéro, réputation et sucre compris ?");
  assert.equal(reloads, 1);
  assert.equal(storage.items.has("olvaneSave"), false);
  assert.equal(storage.items.get("olvaneJeton"), "jeton");
  saveState();
  assert.equal(
    storage.items.has("olvaneSave"),
    false,
    "a save after the reset would restore the record",
  );
});

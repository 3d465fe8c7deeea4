import { test, mock } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "./state.js";
import { serialize } from "./save.js";
import { selfCheck } from "./selfcheck.js";
import { beginGame } from "./testing.js";

const MESSAGES = [
  "prix de base",
  "prix +15 % par achat",
  "palier 10 = production doublée",
  "six paliers = ×64",
  "50 niveaux de sucre = +50 %",
  "50 de réputation = ×2",
  "format des nombres",
  "départ",
  "réputation gagnée à 4 B",
  "nombre de boosts: 92",
  "identifiants de boost uniques",
  "prix en lot",
  "chat: +1 % par trophée",
  "boost = production ×2",
  "frénésie ×7",
  "clic béni ×777",
  "2 parasites mangent 12 %",
  "3 heures = 3 sucres",
  "conditions de trophée calculables",
  "données boutique et battle",
];

/** A late game: its boosts, copies and levels must not bend the checks. */
const LATE_GAME = {
  olvane: 3e21,
  total: 8e21,
  ever: 1e24,
  rep: 1000,
  sucre: 7,
  owned: Object.fromEntries(["regard", "casque", "ralenti", "avant"].map((id) => [id, 237])),
  niveaux: { casque: 12, regard: 4 },
  boosts: {
    "casque-1": true,
    "casque-10": true,
    "casque-100": true,
    "chat-3": true,
    "clic-2": true,
  },
  won: Array.from({ length: 92 }, (_, i) => i % 3 === 0),
};

test("with #test, every check passes and prints before the first frame", () => {
  const log = mock.method(console, "log", () => {});
  const error = mock.method(console, "error", () => {});
  try {
    const { fake } = beginGame(LATE_GAME, { hash: "#test" });
    assert.ok(fake.framePending, "the first frame is requested, not yet run");
    assert.deepEqual(
      log.mock.calls.map((c) => c.arguments[0]),
      MESSAGES.map((m) => "OK   " + m),
    );
    assert.equal(error.mock.calls.length, 0);
  } finally {
    log.mock.restore();
    error.mock.restore();
  }
});

test("without #test nothing is checked", () => {
  const log = mock.method(console, "log", () => {});
  try {
    beginGame(LATE_GAME);
    assert.equal(log.mock.calls.length, 0);
  } finally {
    log.mock.restore();
  }
});

test("the checks leave the record and the play state exactly as they were", () => {
  const log = mock.method(console, "log", () => {});
  try {
    const { shown } = beginGame(LATE_GAME);
    const bug = { eaten: 5, x: 1, y: 2, dx: 0, dy: 0, cycle: 2, delay: 0 };
    play.parasites = [bug];
    const buff = { id: "eveil", name: "ÉVEIL ×3", dur: 180, prod: 3, until: 1e6 };
    play.buff = buff;
    const owned = S.owned;
    const before = serialize();
    shown.clear();
    const results = selfCheck();
    assert.ok(results.every((r) => r.ok));
    assert.equal(serialize(), before);
    assert.deepEqual(play.parasites, [bug]);
    assert.equal(play.buff, buff);
    assert.notEqual(S.owned, owned, "restored from a copy, not the objects the checks bent");
    assert.deepEqual(shown.of("toast"), [["SUCRE MÛR", "3 sucres d'olvane"]]);
  } finally {
    log.mock.restore();
  }
});

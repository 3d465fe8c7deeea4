// The texts the lists and the left column show, from the state of a game.
import { test } from "node:test";
import assert from "node:assert/strict";
import { freshGame } from "../../game/testing.js";
import { S, play } from "../../game/state.js";
import { FOES, SKINS, UP } from "../../game/tables.js";
import { upDesc } from "./buildings.js";
import { foeDesc, recordText } from "./duels.js";
import { sucreDesc } from "./sucre.js";
import { repGain } from "../../game/formulas.js";
import { rebirthQuestion } from "../../game/purchases.js";
import { shopTexts } from "./shop.js";
import { reTexts } from "./rebirth.js";
import { statLines } from "./stats.js";
import { pulse } from "./outside.js";
import { nextText, splitCounter } from "../screen/left.js";

const regard = UP[0];

test("a building row tells its production, milestone factor, level and next milestone", () => {
  /** @type {[number, number, number, string][]} owned, level, reputation, description */
  const cases = [
    [0, 0, 0, "0/sec · ×2 à 10"],
    [9, 0, 0, "0/sec · ×2 à 10"],
    [11, 0, 0, "2/sec · ×2 · ×2 à 25"],
    [50, 2, 0, "40/sec · ×8 · niv.2 · ×2 à 100"],
    [200, 0, 50, "2.56 k/sec · ×64 · max"],
  ];
  for (const [owned, level, rep, expected] of cases) {
    freshGame({ owned: { regard: owned }, niveaux: { regard: level }, rep });
    assert.equal(upDesc(regard), expected, `${owned} owned, level ${level}, rep ${rep}`);
  }
});

test("every opponent's row asks for one press more than its final score", () => {
  assert.deepEqual(
    FOES.map((f) => foeDesc(f).match(/il faut (\d+) clics/)?.[1]),
    ["21", "32", "43", "48", "53", "63", "73", "85"],
  );
  assert.equal(foeDesc(FOES[0]), "frappe à 3.4 clics/s · il faut 21 clics en 6 s");
  assert.equal(foeDesc(FOES[2]), "frappe à 7 clics/s · il faut 43 clics en 6 s");
});

test("an appearance row reads equipped, owned or locked; a lost id falls back", () => {
  freshGame({ skins: { base: true, rose: true }, skin: "rose" });
  assert.deepEqual(SKINS.slice(0, 3).map(shopTexts), [
    { desc: "possédée", prix: "ÉQUIPER" },
    { desc: "équipée", prix: "✓" },
    { desc: "apparence verrouillée", prix: "2 M" },
  ]);
});

test("the rebirth row before and after the first point", () => {
  assert.deepEqual(reTexts(0), {
    desc: "pas encore assez d'olvane gagnée pour que ça vaille le coup",
    prix: "+0 RÉPUT.",
  });
  assert.deepEqual(reTexts(2), {
    desc: "tu repars à zéro avec +4 % de production définitifs",
    prix: "+2 RÉPUT.",
  });
});

test("statistics count what the player did; production names what parasites eat", () => {
  freshGame({
    olvane: 1500,
    clicks: 12,
    crits: 1,
    owned: { regard: 10 },
    boosts: { "regard-1": true },
    wins: 3,
    losses: 1,
    bestStreak: 2,
    rep: 5,
    lives: 1,
    sucre: 2,
    niveaux: { regard: 1, casque: 2 },
  });
  play.parasites = [
    { eaten: 0, x: 0, y: 0, dx: 0, dy: 0, cycle: 2.6, delay: 0 },
    { eaten: 0, x: 0, y: 0, dx: 0, dy: 0, cycle: 2.6, delay: 0 },
  ];
  const lines = Object.fromEntries(statLines());
  play.parasites = [];
  assert.equal(statLines().length, 17);
  assert.equal(lines["Olvane en banque"], "1.5 k");
  assert.match(lines["Production"], /^\d+ \/sec \(dont 12 % dévorés\)$/);
  assert.equal(lines["Clics"], "12 · 1 critiques");
  assert.equal(lines["Boosts achetés"], "1 / 92");
  assert.equal(lines["Niveaux de sucre"], "3 · 2 sucre(s) en stock");
  assert.equal(lines["Battles"], "3 gagnées · 1 perdues · série record 2");
  assert.equal(lines["Renaissances"], "1 · 5 de réputation (+10 %)");
  assert.equal(lines["Multiplicateur des chats"], "×1.00 (0 trophées)");
  assert.equal(lines["Apparences"], "1 / 12");
  assert.equal(S.olvane, 1500);
});

test("no text shows NaN, Infinity or a raw exponent, whatever the record holds", (t) => {
  t.mock.method(console, "warn", () => {});
  const most = Number.MAX_SAFE_INTEGER;
  /** @type {[string, Record<string, unknown>][]} */
  const records = [
    [
      "counts at their ceiling",
      { clicks: most, crits: most, wins: most, losses: most, sucre: most, lives: most },
    ],
    [
      "the largest amounts",
      {
        olvane: Number.MAX_VALUE,
        total: Number.MAX_VALUE,
        ever: Number.MAX_VALUE,
        rep: Number.MAX_VALUE,
      },
    ],
    [
      "every building and level at its ceiling",
      { owned: { concept: most }, niveaux: { concept: most } },
    ],
    [
      "junk the loader refuses",
      { olvane: -1e308, rep: "Infinity", sucre: 1e300, owned: { regard: -1e300, casque: 1e300 } },
    ],
  ];
  for (const [name, record] of records) {
    freshGame(record);
    const texts = [
      ...statLines().map(([, value]) => value),
      ...UP.flatMap((u) => [upDesc(u), sucreDesc(S.niveaux[u.id])]),
      ...Object.values(reTexts(repGain())),
      rebirthQuestion(repGain()),
      recordText(),
      nextText(),
    ];
    for (const text of texts) assert.doesNotMatch(text, /NaN|Infinity|e\+/, `${name}: ${text}`);
  }
});

test("the counter splits number and unit", () => {
  assert.deepEqual(["999", "1.5 k", "123.5 Md", "∞"].map(splitCounter), [
    ["999", ""],
    ["1.5", "k"],
    ["123.5", "Md"],
    ["∞", ""],
  ]);
});

test("the next-rank line, and the top rank", () => {
  freshGame({ total: 0 });
  assert.equal(nextText(), "Prochain rang : Figurant à 1 k d'olvane gagnée");
  freshGame({ total: 1e25 });
  assert.equal(nextText(), "Plus rien au-dessus de toi");
});

test("the halo pulses faster as production grows, down to 0.6 s", () => {
  assert.equal(pulse(0), 3);
  assert.equal(pulse(999), 2.25);
  assert.equal(pulse(4e12), 0.6);
});

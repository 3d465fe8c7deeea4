import { test } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "./state.js";
import { BOOSTS, BUFFS, SKINS, UP } from "./tables.js";
import { bulkPrice, cps, dispo, repGain } from "./formulas.js";
import {
  buyBoost,
  buyBuilding,
  buyLevel,
  buySkin,
  rebirthQuestion,
  renaitre,
} from "./purchases.js";
import { beginGame, row } from "./testing.js";

/** @param {string} id */
const building = (id) => row(UP, id);
/** @param {string} id */
const boost = (id) => row(BOOSTS, id);
/** @param {string} id */
const look = (id) => row(SKINS, id);
const casque = building("casque");

test("lots of buildings: one milestone notice per purchase, copies counted", async (t) => {
  /** @type {[string, number, number, string[][]][]} */
  const cases = [
    ["9 copies, a lot of 10", 9, 10, [["PALIER ×2", "Écouteurs dans la rue · 19 exemplaires"]]],
    [
      "none, a lot of 100 crosses four",
      0,
      100,
      [["PALIER ×2", "Écouteurs dans la rue · 100 exemplaires"]],
    ],
    ["10 copies, one more", 10, 1, []],
    ["24 copies, one more", 24, 1, [["PALIER ×2", "Écouteurs dans la rue · 25 exemplaires"]]],
  ];
  for (const [name, owned, lot, notices] of cases) {
    await t.test(name, () => {
      const { shown } = beginGame({ owned: { casque: owned }, bought: 3 });
      play.bulk = lot;
      const cost = bulkPrice(casque, lot);
      S.olvane = cost + 5;
      shown.clear();
      buyBuilding(casque);
      assert.equal(S.olvane, 5);
      assert.equal(S.owned.casque, owned + lot);
      assert.equal(S.bought, 3 + lot);
      assert.deepEqual(shown.of("toast"), notices);
      assert.deepEqual(shown.of("rowFlash"), [["casque", 7]]);
      assert.deepEqual(shown.of("sound"), [["buildingBought"]]);
      assert.deepEqual(shown.of("paint"), [[]]);
    });
  }
});

test("a lot beyond the bank is not bought, even when fewer copies would be", () => {
  const { shown } = beginGame();
  play.bulk = 10;
  S.olvane = bulkPrice(casque, 10) - 1;
  buyBuilding(casque);
  assert.equal(S.owned.casque, 0);
  assert.deepEqual(shown.of("sound"), []);
});

test("a boost is bought once per life and rebuilds the list", () => {
  const { shown } = beginGame({ olvane: 2500, owned: { casque: 1 } });
  buyBoost(boost("casque-1"));
  buyBoost(boost("casque-1"));
  assert.equal(S.olvane, 1500);
  assert.deepEqual(shown.of("toast"), [["BOOST ACHETÉ", "Écouteurs dans la rue renforcé"]]);
  assert.deepEqual(shown.of("sound"), [["boostBought"]]);
  assert.equal(shown.of("build").length, 2, "once at start, once for the purchase");
  buyBoost(boost("casque-10"));
  assert.equal(S.boosts["casque-10"], undefined, "beyond the bank");
});

test("a sugar level costs one sugar and counts even without copies", () => {
  const { shown } = beginGame({ sucre: 1 });
  buyLevel(casque);
  buyLevel(casque);
  assert.equal(S.sucre, 0);
  assert.equal(S.niveaux.casque, 1);
  assert.deepEqual(shown.of("toast"), [["NIVEAU", "Écouteurs dans la rue niveau 1"]]);
  assert.deepEqual(shown.of("rowFlash"), [["casque"]]);
  S.owned.casque = 1;
  assert.equal(cps(), 1.01);
});

test("appearances: bought and worn, owned ones worn for free, the base bought back at 0", () => {
  const { shown } = beginGame({ olvane: 6e4, skins: {} });
  buySkin(look("rose"));
  assert.deepEqual([S.olvane, S.skin, S.skins.rose], [1e4, "rose", true]);
  buySkin(look("cyber"));
  assert.equal(S.skin, "rose", "beyond the bank: nothing");
  buySkin(look("base"));
  assert.deepEqual([S.olvane, S.skin, S.skins.base], [1e4, "base", true]);
  shown.clear();
  buySkin(look("rose"));
  assert.equal(S.skin, "rose");
  assert.deepEqual(shown.calls, [["applySkin"], ["paint"]]);
  assert.equal(S.olvane, 1e4);
});

test("the rebirth asks its six lines and does nothing when declined or worth nothing", () => {
  const { fake } = beginGame({ total: 4e12, olvane: 5 });
  assert.equal(
    rebirthQuestion(2),
    "Renaître ?\n\nTu perds ton olvane, tes bâtiments et tes boosts.\n" +
      "Tu gardes la réputation, les apparences, les trophées et le sucre.\n\n" +
      "Gain : 2 points de réputation, soit +4 % de production pour toujours.",
  );
  fake.answer = false;
  renaitre();
  assert.deepEqual(fake.questions, [rebirthQuestion(2)]);
  assert.deepEqual([S.rep, S.total, S.olvane], [0, 4e12, 5]);
  S.total = 9.9e11;
  renaitre();
  assert.equal(fake.questions.length, 1, "no gain, no question");
});

test("the rebirth resets this life and keeps everything else", () => {
  const record = {
    olvane: 7e12,
    total: 4e12,
    bought: 300,
    owned: { casque: 200, regard: 100 },
    niveaux: { casque: 3 },
    boosts: { "casque-1": true, "clic-0": true },
    sucre: 4,
    sucreAt: 1_700_000_000_000 - 60e3,
    clicks: 200,
    crits: 9,
    maxCombo: 2.5,
    wins: 3,
    losses: 1,
    battus: { pnj: true },
    skins: { base: true, rose: true },
    skin: "rose",
    won: [true],
  };
  const { shown } = beginGame(record, { wall: 1_700_000_000_000 });
  const bug = { eaten: 12, x: 0, y: 0, dx: 0, dy: 0, cycle: 2, delay: 0 };
  play.parasites = [bug];
  play.buff = { ...BUFFS[0], until: Infinity };
  play.shown = 7e12;
  shown.clear();
  renaitre();
  assert.deepEqual(
    [S.rep, S.lives, S.ever, S.olvane, S.total, S.bought, S.boosts],
    [2, 1, 4e12, 0, 0, 0, {}],
  );
  assert.ok(UP.every((u) => S.owned[u.id] === 0));
  assert.deepEqual(
    [S.niveaux.casque, S.sucre, S.sucreAt, S.clicks, S.crits, S.maxCombo],
    [3, 4, record.sucreAt, 200, 9, 2.5],
  );
  assert.deepEqual(
    [S.wins, S.losses, S.battus, S.skins, S.skin, S.won[0]],
    [3, 1, { pnj: true }, record.skins, "rose", true],
  );
  assert.deepEqual(play.parasites, [bug]);
  assert.equal(play.buff?.id, "frenesie");
  assert.equal(play.shown, 0);
  assert.equal(play.lastRank, "PNJ");
  assert.deepEqual(shown.calls, [
    ["sound", "rebirth"],
    ["toast", "RENAISSANCE", "+2 de réputation"],
    ["build"],
  ]);
  assert.equal(repGain(), 2, "the same gain is on offer again at once");
  assert.equal(dispo(boost("clic-0")), true, "click boosts come back at once");
  assert.equal(dispo(boost("casque-1")), false, "building boosts wait for copies");
});

test("a rebirth's fall of rank is not announced, nor the background switched", () => {
  const { fake, shown } = beginGame({ total: 4e12 });
  renaitre();
  shown.clear();
  fake.step(16);
  assert.deepEqual(shown.of("toast"), []);
  assert.deepEqual(shown.of("setBg"), []);
});

test("amounts stop at the largest double, so an endless run of rebirths never loses the bank", () => {
  const { fake, storage } = beginGame({ olvane: 1e308, total: 1e308, ever: 1.7e308 });
  // A late game whose reputation has outgrown every building.
  S.owned.avant = 1e6;
  S.rep = 1e300;
  fake.step(16);
  fake.step(250);
  assert.equal(S.olvane, Number.MAX_VALUE);
  assert.equal(S.total, Number.MAX_VALUE);

  renaitre();
  assert.ok(
    Number.isFinite(S.rep) && Number.isFinite(S.ever),
    "the gain of a rebirth stays finite",
  );
  assert.equal(S.ever, Number.MAX_VALUE);
  assert.equal(cps(), 0, "no building and a vast reputation still produce 0, not NaN");
  fake.step(250);
  fake.step(300);
  const saved = JSON.parse(storage.items.get("olvaneSave"));
  assert.equal(saved.ever, Number.MAX_VALUE);
  assert.equal(saved.olvane, S.olvane);
  assert.ok(Number.isFinite(saved.rep));
});

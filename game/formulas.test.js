import { test, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "./state.js";
import { BOOSTS, BUFFS, UP } from "./tables.js";
import * as f from "./formulas.js";
import { freshGame, row } from "./testing.js";

/** @param {string} id */
const building = (id) => row(UP, id);
/** @param {string} id */
const boost = (id) => row(BOOSTS, id);
/** @param {string} id */
const buff = (id) => ({ ...row(BUFFS, id), until: Infinity });
const casque = building("casque");

beforeEach(() => {
  freshGame();
  play.buff = null;
  play.parasites = [];
});

test("amounts are written with their suffix, rounded down first", () => {
  /** @type {[number, string][]} */
  const cases = [
    [999, "999"],
    [1000, "1 k"],
    [1500, "1.5 k"],
    [1500.9, "1.5 k"],
    [2e6, "2 M"],
    [3e12, "3 B"],
    [1.5e9, "1.5 Md"],
    [123456, "123.5 k"],
    [2125, "2.13 k"],
    [10250, "10.3 k"],
    [9999, "10 k"],
    [999960, "1000 k"],
    [1e15, "1 T"],
    [1e18, "1 Qa"],
    [1e21, "1 Qi"],
    [1e24, "1 Sx"],
    [1e27, "1000 Sx"],
    [1e45, "1e45"],
    [1.23456789e48, "1.23e48"],
    [9.996e300, "1e301"],
    [Number.MAX_VALUE, "1.8e308"],
    [0.7, "0"],
    [0, "0"],
    [Infinity, "∞"],
    [NaN, "∞"],
  ];
  for (const [n, text] of cases) assert.equal(f.fmt(n), text, String(n));
});

test("counts read in plain digits while exact, then as amounts", () => {
  /** @type {[number, string][]} */
  const cases = [
    [0, "0"],
    [12, "12"],
    [123456, "123456"],
    [2.9, "2"],
    [Number.MAX_SAFE_INTEGER, "9007199254740991"],
    [Number.MAX_SAFE_INTEGER + 1, "9.01 T"],
    [1e300, "1e300"],
    [2 * Number.MAX_VALUE, "∞"],
  ];
  for (const [n, text] of cases) assert.equal(f.nombre(n), text, String(n));
});

test("the smallest change an amount's text shows", () => {
  /** @type {[number, number][]} */
  const cases = [
    [0, 1],
    [999, 1],
    [1000, 10],
    [15000, 100],
    [2e24, 1e22],
    [1e45, 1e43],
    [Infinity, Infinity],
  ];
  for (const [n, step] of cases) assert.equal(f.fmtStep(n), step, String(n));
});

test("durations read in hours and minutes", () => {
  /** @type {[number, string][]} */
  const cases = [
    [59999, "0 min"],
    [3599999, "59 min"],
    [3600000, "1 h 0 min"],
    [5400000, "1 h 30 min"],
    [-20, "0 min"],
  ];
  for (const [ms, text] of cases) assert.equal(f.duree(ms), text, String(ms));
});

test("milestones count the thresholds reached", () => {
  /** @type {[number, number][]} */
  const cases = [
    [0, 0],
    [9, 0],
    [10, 1],
    [24, 1],
    [25, 2],
    [199, 5],
    [200, 6],
    [5000, 6],
  ];
  for (const [n, reached] of cases) assert.equal(f.paliers(n), reached, String(n));
});

test("prices grow by 15 % a copy, and lots are the geometric sum rounded once", () => {
  assert.equal(f.price(casque), 100);
  assert.equal(f.bulkPrice(casque, 1), 100);
  S.owned.casque = 1;
  assert.equal(f.price(casque), 115);
  assert.ok(f.bulkPrice(casque, 10) > 10 * f.bulkPrice(casque, 1));
  S.owned.casque = 0;
  // 100 + 115 + 132.25 + ... for ten copies, not rounded copy by copy.
  assert.equal(f.bulkPrice(casque, 10), 2031);
});

test("a single copy of a huge price is charged a few units under its rounded price", () => {
  const avant = building("avant");
  const single = f.price(avant);
  const charged = f.bulkPrice(avant, 1);
  assert.ok(charged < single, `${charged} should be below ${single}`);
  assert.ok(single - charged < single * 1e-14);
  assert.equal(f.bulkPrice(casque, 1), f.price(casque), "small prices are unaffected");
});

test("production doubles at each milestone and stops growing in factor at 200", () => {
  S.owned.casque = 9;
  const nine = f.prod(casque);
  S.owned.casque = 10;
  assert.ok(Math.abs(f.prod(casque) - nine * 2 * (10 / 9)) < 1e-9);
  S.owned.casque = 200;
  assert.equal(f.prod(casque), 200 * 64 * casque.cps);
  S.owned.casque = 300;
  assert.equal(f.prod(casque) / 300, 64 * casque.cps);
});

test("sugar levels, reputation, boosts and cats multiply production", () => {
  S.owned.casque = 1;
  const plain = f.prod(casque);
  S.niveaux.casque = 50;
  assert.ok(Math.abs(f.prod(casque) - plain * 1.5) < 1e-9);
  S.niveaux.casque = 0;

  S.rep = 50;
  assert.ok(Math.abs(f.repMult() - 2) < 1e-12);
  S.rep = 0;

  S.boosts["casque-1"] = true;
  assert.equal(f.prod(casque), plain * 2);
  S.boosts["casque-10"] = true;
  S.boosts["regard-1"] = true;
  assert.equal(f.boostMult("casque"), 4);
  assert.equal(f.boostMult("clic"), 1);

  S.won[0] = S.won[1] = S.won[2] = true;
  assert.equal(f.chatMult(), 1, "trophies alone give no cat factor");
  S.boosts["chat-0"] = true;
  assert.ok(Math.abs(f.chatMult() - 1.03) < 1e-12);
  S.boosts["chat-1"] = S.boosts["chat-2"] = S.boosts["chat-3"] = true;
  assert.ok(Math.abs(f.chatMult() - (1 + 3 * 0.11)) < 1e-12);
});

test("gross production sums the buildings and applies reputation, cats and bonus", () => {
  S.owned.regard = 3;
  S.owned.casque = 2;
  S.rep = 10;
  const sum = f.prod(building("regard")) + f.prod(casque);
  assert.ok(Math.abs(f.cps() - sum * 1.2) < 1e-9);
  play.buff = buff("frenesie");
  assert.ok(Math.abs(f.cps() - sum * 1.2 * 7) < 1e-6);
});

test("a click is 1 plus 1 % of production, with reputation twice on the production part", () => {
  assert.equal(f.per(), 1);
  S.owned.casque = 100;
  S.rep = 50;
  const gross = f.cps();
  assert.equal(f.per(), (1 + gross * 0.01) * 2);
  S.boosts["clic-0"] = S.boosts["clic-1"] = true;
  assert.equal(f.per(), (1 + gross * 0.01) * 2 * 4);
});

test("bonuses and parasites touch only what they should", () => {
  S.owned.casque = 10;
  const gross = f.cps();
  const click = f.per();

  play.buff = buff("beni");
  assert.equal(f.cps(), gross, "a click bonus leaves production alone");
  assert.ok(Math.abs(f.per() - click * 777) < 1e-6);

  play.buff = buff("frenesie");
  assert.ok(f.per() > click, "a production bonus raises a click through its production part");

  play.buff = null;
  play.parasites = [0, 1].map(() => ({
    eaten: 0,
    x: 0,
    y: 0,
    dx: 0,
    dy: 0,
    cycle: 2,
    delay: 0,
  }));
  assert.ok(Math.abs(f.mange() - 0.12) < 1e-12);
  assert.ok(Math.abs(f.cpsNet() - gross * 0.88) < 1e-9);
  assert.equal(f.per(), click, "parasites do not lower a click");
});

test("ranks follow the olvane of this life; reputation all lives", () => {
  /** @type {[number, string, number | undefined][]} */
  const cases = [
    [0, "PNJ", 1e3],
    [999, "PNJ", 1e3],
    [1e3, "Figurant", 1e4],
    [5e13, "Mythe", 1e14],
    [1e25, "Concept", undefined],
  ];
  for (const [total, name, next] of cases) {
    S.total = total;
    assert.equal(f.rank()[1], name, String(total));
    assert.equal(f.nextRank()?.[0], next, String(total));
  }
  S.total = 1e25;
  assert.equal(f.rankIndex(), 12);

  /** @type {[number, number, number][]} */
  const gains = [
    [0, 0, 0],
    [0, 9.99e11, 0],
    [0, 1e12, 1],
    [0, 4e12, 2],
    [3e12, 1e12, 2],
    [0, 8.99e12, 2],
  ];
  for (const [ever, total, points] of gains) {
    Object.assign(S, { ever, total });
    assert.equal(f.repGain(), points, `${ever} + ${total}`);
  }
});

test("boosts are on offer by copies, clicks or trophies, and never twice", () => {
  const offered = () => BOOSTS.filter(f.dispo).map((b) => b.id);
  assert.deepEqual(offered(), []);
  S.owned.casque = 10;
  S.clicks = 100;
  assert.deepEqual(offered(), ["casque-1", "casque-10", "clic-0"]);
  S.boosts["casque-1"] = true;
  assert.deepEqual(offered(), ["casque-10", "clic-0"]);
  for (let i = 0; i < 5; i++) S.won[i] = true;
  assert.ok(f.dispo(boost("chat-0")));
  assert.ok(!f.dispo(boost("chat-1")));
  // After a rebirth clicks and trophies stay, copies and boosts go.
  S.owned.casque = 0;
  S.boosts = {};
  assert.deepEqual(offered(), ["clic-0", "chat-0"]);
});

test("an unknown appearance id finds no row", () => {
  assert.equal(f.skin("rose")?.name, "Olvane rose");
  assert.equal(f.skin("disparue"), undefined);
});

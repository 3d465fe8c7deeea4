import { test } from "node:test";
import assert from "node:assert/strict";
import { BOOSTS, BUFFS, FOES, RANKS, SKINS, TIERS, UP } from "./tables.js";
import { TROPHIES } from "./trophies.js";

test("tables have the counts the rest of the game relies on", () => {
  /** @type {[readonly unknown[], number][]} */
  const counts = [
    [UP, 21],
    [RANKS, 13],
    [SKINS, 12],
    [FOES, 8],
    [TIERS, 4],
    [BOOSTS, 92],
    [BUFFS, 6],
    [TROPHIES, 92],
  ];
  for (const [table, count] of counts) assert.equal(table.length, count);
});

test("ids are unique within each table, and vide lives in two key spaces", () => {
  for (const table of [UP, SKINS, FOES, BOOSTS, BUFFS]) {
    const ids = table.map((row) => row.id);
    assert.equal(new Set(ids).size, ids.length);
  }
  assert.ok(SKINS.some((k) => k.id === "vide") && FOES.some((f) => f.id === "vide"));
});

test("ranks ascend from 0", () => {
  assert.equal(RANKS[0][0], 0);
  for (let i = 1; i < RANKS.length; i++) assert.ok(RANKS[i][0] > RANKS[i - 1][0]);
});

test("building boosts are generated per building and tier, in order", () => {
  assert.deepEqual(
    BOOSTS.slice(0, 5).map((b) => [b.id, b.cible, b.need, b.cost, b.x]),
    [
      ["regard-1", "regard", 1, 150, 2],
      ["regard-10", "regard", 10, 1500, 2],
      ["regard-50", "regard", 50, 15000, 2],
      ["regard-100", "regard", 100, 150000, 2],
      ["casque-1", "casque", 1, 1000, 2],
    ],
  );
  assert.equal(BOOSTS[0].name, "Regard froid renforcé");
  assert.equal(BOOSTS[3].name, "Regard froid mythique");
  assert.equal(BOOSTS[0].desc, "production de « Regard froid » ×2");
  assert.equal(BOOSTS[83].id, "avant-100");
  assert.equal(BOOSTS[83].cost, 6.6e25);
});

test("click and cat boosts carry their exact texts", () => {
  const rows = BOOSTS.slice(84).map((b) => [b.id, b.cible, b.need, b.cost, b.x, b.name, b.desc]);
  assert.deepEqual(rows, [
    ["clic-0", "clic", 100, 5e3, 2, "Doigt niveau 2", "olvane par clic ×2 · demande 100 clics"],
    ["clic-1", "clic", 1000, 5e5, 2, "Doigt niveau 3", "olvane par clic ×2 · demande 1000 clics"],
    ["clic-2", "clic", 1e4, 5e7, 2, "Doigt niveau 4", "olvane par clic ×2 · demande 10000 clics"],
    ["clic-3", "clic", 5e4, 5e9, 2, "Doigt niveau 5", "olvane par clic ×2 · demande 50000 clics"],
    [
      "chat-0",
      "chat",
      5,
      1e6,
      1,
      "Chat assistant",
      "+1 % de production par trophée · demande 5 trophées",
    ],
    [
      "chat-1",
      "chat",
      10,
      1e9,
      1,
      "Chat manager",
      "+2 % de production par trophée · demande 10 trophées",
    ],
    [
      "chat-2",
      "chat",
      20,
      1e12,
      1,
      "Chat directeur",
      "+3 % de production par trophée · demande 20 trophées",
    ],
    [
      "chat-3",
      "chat",
      30,
      1e15,
      1,
      "Chat PDG",
      "+5 % de production par trophée · demande 30 trophées",
    ],
  ]);
  assert.deepEqual(
    BOOSTS.slice(88).map((b) => b.par),
    [0.01, 0.02, 0.03, 0.05],
  );
});

test("every appearance can be painted and every opponent fought", () => {
  for (const k of SKINS) assert.ok(k.bg && k.fg && /^#[0-9a-f]{8}$/.test(k.glow), k.id);
  assert.match(SKINS.find((k) => k.id === "prisme")?.bg ?? "", /^conic-gradient\(from 210deg,/);
  assert.match(SKINS.find((k) => k.id === "rose")?.bg ?? "", /^linear-gradient\(140deg,/);
  for (const f of FOES) assert.ok(f.cps > 0 && f.stake > 0, f.id);
});

test("bonuses carry at most one factor, and the rain none", () => {
  for (const b of BUFFS) assert.ok(!(b.prod && b.clic), b.id);
  const pluie = BUFFS.find((b) => b.id === "pluie");
  assert.deepEqual(pluie, { id: "pluie", name: "PLUIE D'OLVANE", dur: 0 });
});

import { test } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "./state.js";
import { cps, per } from "./formulas.js";
import { catchGold, popPara, spawnGold, spawnPara } from "./events.js";
import { beginGame, recordScreen } from "./testing.js";

/** 25 copies of the second building: 100 per second, 2 per click. */
const HUNDRED_PER_SECOND = { owned: { casque: 25 } };
/** Random draws that pick each bonus row. */
const PICK = { frenesie: 0, beni: 0.2, pluie: 0.4, ruee: 0.6, sniper: 0.7, eveil: 0.9 };

test("a coin is placed within its bounds, even on a tiny window", async (t) => {
  /** @type {[string, number, number, number, number[]][]} */
  const cases = [
    ["low draws", 1360, 860, 0, [40, 60, -110, -80]],
    ["high draws", 1360, 860, 0.999999, [40 + 0.999999 * 1180, 60 + 0.999999 * 640, 109, 79]],
    [
      "narrow and low window",
      200,
      250,
      0.999999,
      [40 + 0.999999 * 60, 60 + 0.999999 * 60, 109, 79],
    ],
  ];
  for (const [name, width, height, r, expected] of cases) {
    await t.test(name, () => {
      const { fake } = beginGame();
      const shown = recordScreen({ viewport: () => ({ width, height }) });
      fake.draws(r, r, r, r);
      spawnGold();
      assert.deepEqual(shown.of("showGold"), [expected]);
      assert.deepEqual(shown.of("sound"), [["goldShows"]]);
      assert.equal(play.goldUntil, fake.clock.frame + 13000);
    });
  }
});

test("an uncaught coin is gone after its 13 s drift; the next is due 120 to 300 s after it came", () => {
  const { fake, shown } = beginGame();
  play.goldAt = fake.clock.frame;
  fake.draws(0); // the next coin's timer, drawn before the placement
  fake.step(1);
  const cameAt = fake.clock.frame;
  assert.equal(play.goldAt, cameAt + 120e3);
  fake.step(13000 - 1);
  assert.deepEqual(shown.of("hideGold"), []);
  fake.step(1);
  assert.deepEqual(shown.of("hideGold"), [[]]);
  assert.equal(play.goldUntil, 0);
  catchGold(0, 0);
  assert.equal(S.dorees, 0, "a gone coin cannot be caught");
});

test("a coin that falls due while one shows waits until that one is gone", () => {
  const { fake, shown } = beginGame();
  play.goldAt = fake.clock.frame;
  fake.step(1);
  play.goldAt = fake.clock.frame;
  fake.step(5000);
  assert.equal(shown.of("showGold").length, 1);
  fake.step(8000);
  assert.equal(shown.of("showGold").length, 2, "spawned in the frame that hid the first");
});

test("the rain pays fifteen minutes of production or thirteen clicks", async (t) => {
  /** @type {[string, object, number, string][]} */
  const cases = [
    ["nothing produced yet", {}, 13, "+13"],
    ["100 per second, 2 per click", HUNDRED_PER_SECOND, 90000, "+90 k"],
  ];
  for (const [name, record, gain, text] of cases) {
    await t.test(name, () => {
      const { fake, shown } = beginGame(record);
      spawnGold();
      shown.clear();
      fake.draws(PICK.pluie);
      catchGold(5, 6);
      assert.equal(S.olvane, gain);
      assert.equal(S.total, gain);
      assert.equal(S.dorees, 1);
      assert.deepEqual(shown.calls, [
        ["hideGold"],
        ["sparks", 5, 6, 22, "gold"],
        ["sound", "goldCaught"],
        ["pop", 5, 6, text, "or"],
        ["toast", "PIÈCE DE MIDAS", "PLUIE D'OLVANE · " + text],
      ]);
    });
  }
});

test("a caught bonus replaces the running one outright; the rain leaves it alone", () => {
  const { fake, shown } = beginGame(HUNDRED_PER_SECOND);
  const catchWith = (/** @type {number} */ r) => {
    spawnGold();
    fake.draws(r);
    catchGold(0, 0);
  };
  catchWith(PICK.eveil);
  fake.advance(1000);
  catchWith(PICK.beni);
  assert.equal(play.buff?.id, "beni");
  assert.equal(play.buff?.until, fake.clock.frame + 13000);
  assert.equal(cps(), 100, "the production bonus is gone");
  assert.equal(per(), 2 * 777);
  catchWith(PICK.pluie);
  assert.equal(play.buff?.id, "beni");
  assert.deepEqual(
    shown.of("toast").filter(([kind]) => kind === "PIÈCE DE MIDAS"),
    [
      ["PIÈCE DE MIDAS", "ÉVEIL ×3"],
      ["PIÈCE DE MIDAS", "CLIC BÉNI ×777"],
      ["PIÈCE DE MIDAS", "PLUIE D'OLVANE · +90 k"],
    ],
  );
});

test("the banner counts the bonus down and it ends at 0", () => {
  const { fake, shown } = beginGame();
  spawnGold();
  fake.draws(PICK.eveil);
  catchGold(0, 0);
  fake.step(1000 / 60);
  assert.deepEqual(shown.of("showBuff").slice(-1), [["ÉVEIL ×3 · 180.0 s"]]);
  fake.step(180e3 - 1000 / 60 - 1);
  assert.deepEqual(shown.of("showBuff").slice(-1), [["ÉVEIL ×3 · 0.0 s"]]);
  assert.notEqual(play.buff, null);
  fake.step(1);
  assert.equal(play.buff, null);
  assert.deepEqual(shown.of("sound").slice(-1), [["buffEnded"]]);
});

test("a parasite settles around the card, inside the window, with its lunge", async (t) => {
  const card = { left: 150, top: 420, width: 260, height: 260 };
  /** @type {[string, number, number, number[], object, typeof card?][]} */
  const cases = [
    [
      "to the right of the card",
      1360,
      860,
      [0, 0, 0, 0],
      { x: 430, y: 550, dx: "-105.0", dy: "0.0", cycle: "2.10", delay: "0.00" },
    ],
    [
      "pushed back inside a small window",
      300,
      300,
      [0.125, 0.999, 0.999, 0.999],
      { x: 248, y: 248, cycle: "3.20", delay: "1.40" },
    ],
    [
      "never above the title strip",
      1360,
      860,
      [0.75, 0.5],
      { y: 66 },
      { left: 0, top: 0, width: 100, height: 100 },
    ],
  ];
  for (const [name, width, height, draws, expected, rect = card] of cases) {
    await t.test(name, () => {
      const { fake } = beginGame(HUNDRED_PER_SECOND);
      const shown = recordScreen({ viewport: () => ({ width, height }), cardRect: () => rect });
      fake.draws(...draws);
      spawnPara();
      const p = play.parasites[0];
      // Compared at the precision the lunge is drawn with.
      const drawn = { ...p, dx: p.dx.toFixed(1), dy: p.dy.toFixed(1) };
      Object.assign(drawn, { cycle: p.cycle.toFixed(2), delay: p.delay.toFixed(2) });
      for (const [key, value] of Object.entries(expected))
        assert.equal(drawn[/** @type {keyof typeof drawn} */ (key)], value, key);
      assert.deepEqual(shown.calls.slice(1), [
        ["ronge", true],
        ["toast", "PARASITE", "il dévore 6 % de ta production · clique pour le crever"],
      ]);
    });
  }
});

test("two parasites for 10 s at 100 per second: 60 eaten each, 180 back each", () => {
  const { fake, shown } = beginGame(HUNDRED_PER_SECOND);
  spawnPara();
  spawnPara();
  for (let i = 0; i < 40; i++) fake.step(250);
  assert.deepEqual(
    play.parasites.map((p) => p.eaten),
    [60, 60],
  );
  assert.ok(Math.abs(S.olvane - 880) < 1e-9);
  shown.clear();
  const [first, second] = play.parasites;
  popPara(first, 7, 8);
  assert.deepEqual(shown.calls, [
    ["removePara", first],
    ["ronge", true],
    ["sparks", 7, 8, 16, "pink"],
    ["pop", 7, 8, "+180", "crit"],
    ["sound", "paraPopped"],
    ["paint"],
  ]);
  popPara(second, 7, 8);
  assert.deepEqual(shown.of("ronge"), [[true], [false]]);
  assert.ok(Math.abs(S.olvane - 1240) < 1e-9);
  assert.equal(S.paras, 2);
  popPara(second, 7, 8);
  assert.equal(S.paras, 2, "a popped parasite cannot pay twice");
});

test("parasite timer: no production or five parasites lose the chance, the timer moves on", async (t) => {
  /** @type {[string, object, number, number][]} */
  const cases = [
    ["no production", {}, 0, 0],
    ["five already", HUNDRED_PER_SECOND, 5, 5],
    ["room for one more", HUNDRED_PER_SECOND, 4, 5],
  ];
  for (const [name, record, living, after] of cases) {
    await t.test(name, () => {
      const { fake } = beginGame(record);
      for (let i = 0; i < living; i++) spawnPara();
      play.paraAt = fake.clock.frame;
      fake.draws(0);
      fake.step(1);
      assert.equal(play.parasites.length, after);
      assert.equal(play.paraAt, fake.clock.frame + 90e3);
    });
  }
});

test("a parasite popped right after it settled pays 0 and still counts", () => {
  beginGame(HUNDRED_PER_SECOND);
  spawnPara();
  popPara(play.parasites[0], 0, 0);
  assert.equal(S.olvane, 0);
  assert.equal(S.paras, 1);
});

import { test } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "./state.js";
import { BUFFS, FOES, SUCRE_MS } from "./tables.js";
import { cps, fmt, fmtStep } from "./formulas.js";
import { onVisibility, recolteSucre } from "./loop.js";
import { beginGame } from "./testing.js";

const FRAME_MS = 1000 / 60;
/** Five copies of the second building with its first boost: exactly 10 per second. */
const TEN_PER_SECOND = { owned: { casque: 5 }, boosts: { "casque-1": true } };
const HOUR = SUCRE_MS;

test("a frame after a long pause credits a quarter second at most", () => {
  const { fake } = beginGame(TEN_PER_SECOND);
  fake.step(5000);
  assert.equal(S.olvane, 2.5);
  fake.step(100);
  assert.equal(S.olvane, 3.5);
  assert.equal(S.total, 3.5);
});

test("a frame stamped a hair before the last clock reading credits nothing", () => {
  const { fake } = beginGame(TEN_PER_SECOND);
  onVisibility(true);
  onVisibility(false);
  fake.advance(-3);
  fake.runFrame();
  assert.equal(S.olvane, 0);
});

test("the slow step runs on the 31st frame at 60 per second and saves the record", () => {
  const { fake, storage } = beginGame(TEN_PER_SECOND);
  const before = storage.getItem("olvaneSave");
  for (let i = 0; i < 30; i++) fake.step(FRAME_MS);
  assert.equal(storage.getItem("olvaneSave"), before);
  fake.step(FRAME_MS);
  const saved = JSON.parse(String(storage.getItem("olvaneSave")));
  assert.equal(saved.at, fake.clock.wall);
  assert.equal(saved.olvane, S.olvane);
  assert.equal(play.acc, 0);
  assert.ok(fake.framePending, "every frame requests the next");
});

test("one frame does its work in the game's order", () => {
  const { fake, shown } = beginGame({ total: 999, olvane: 999, ...TEN_PER_SECOND });
  const now = fake.clock.frame + 100;
  play.buff = { ...BUFFS[0], until: now };
  play.goldAt = now - 1;
  play.paraAt = now - 1;
  play.duel = { f: FOES[0], me: 0, until: now + 3000, done: false };
  play.acc = 0.45;
  shown.clear();
  fake.step(100);
  const names = shown.calls.map((c) => c[0]);
  assert.deepEqual(names, [
    "live",
    "toast", // NOUVEAU RANG
    "sound",
    "setBg",
    "flash",
    "hideBuff",
    "sound",
    "showGold",
    "sound",
    "addPara",
    "ronge",
    "toast", // PARASITE
    "duelFrame",
    "toast", // TROPHÉE 02, won by passing 1 k
    "sound",
    "paint",
    "majTuto",
  ]);
  assert.deepEqual(shown.of("toast")[0], ["NOUVEAU RANG", "Figurant"]);
  assert.deepEqual(shown.of("setBg"), [[1]]);
  assert.deepEqual(shown.of("sound").flat(), ["newRank", "buffEnded", "goldShows", "trophy"]);
});

test("each rank change is announced once, naming the rank reached", () => {
  const { fake, shown } = beginGame();
  S.total = 5e8; // past Figurant, Side character, Main character and Sigma at once
  fake.step(FRAME_MS);
  fake.step(FRAME_MS);
  assert.deepEqual(shown.of("toast"), [["NOUVEAU RANG", "Gigachad"]]);
});

test("the counter chases the bank and lands on it after a sixth of a second", () => {
  const { fake } = beginGame({ olvane: 100 });
  S.olvane = 300;
  fake.step(50);
  assert.ok(play.shown > 100 && play.shown < 300);
  fake.step(200);
  assert.equal(play.shown, 300);
});

test("the counter lands as soon as what is left of the gap cannot show", () => {
  /** @type {[string, number, number, number][]} bank before and after, most frames to land */
  const cases = [
    ["a first click reads 1 on the next frame", 0, 1, 1],
    ["a click of 5 at 100", 100, 105, 90],
    ["a coin's rain to 1.5 k", 0, 1500, 90],
    ["a purchase down to 15", 1000, 15, 90],
    ["near the largest double", 1e300, Number.MAX_VALUE, 90],
  ];
  for (const [name, before, after, most] of cases) {
    const { fake } = beginGame({ olvane: before });
    S.olvane = after;
    let frames = 0;
    while (play.shown !== after && frames < 600) {
      // Until it lands, what is left of the gap is still more than the text can show.
      assert.ok(Math.abs(after - play.shown) >= fmtStep(after), name);
      fake.step(1000 / 60);
      frames++;
    }
    assert.ok(frames <= most, `${name}: ${frames} frames`);
    assert.equal(fmt(play.shown), fmt(after), name);
  }
});

test("offline gain at start", async (t) => {
  /** @type {[string, number, object, string[] | null][]} */
  const cases = [
    [
      "30 min at 10/s",
      30 * 60e3,
      TEN_PER_SECOND,
      ["T'étais pas là", "30 min sans toi, ça farme quand même.", "+ 18 k"],
    ],
    [
      "3 h pays two hours",
      3 * HOUR,
      TEN_PER_SECOND,
      ["T'étais pas là", "120 min sans toi, ça farme quand même.", "+ 72 k"],
    ],
    [
      "90 s rounds half up",
      90e3,
      TEN_PER_SECOND,
      ["T'étais pas là", "2 min sans toi, ça farme quand même.", "+ 900"],
    ],
    ["50 s is too short", 50e3, TEN_PER_SECOND, null],
    ["no production", 30 * 60e3, {}, null],
    ["clock set back", -30 * 60e3, TEN_PER_SECOND, null],
  ];
  for (const [name, away, record, popup] of cases) {
    await t.test(name, () => {
      const wall = 1_700_000_000_000;
      const { shown } = beginGame({ ...record, at: wall - away }, { wall });
      assert.deepEqual(shown.of("popup"), popup ? [popup] : []);
      assert.equal(S.offlineUsed, popup !== null);
      const trophy08 = shown.of("toast").some(([kind]) => kind === "TROPHÉE 08");
      assert.equal(trophy08, popup !== null, "trophy 08 comes with the gain, at start");
      assert.equal(play.shown, S.olvane, "the counter starts at the credited bank");
    });
  }
});

test("a rank reached while closed is not announced", () => {
  const wall = 1_700_000_000_000;
  const { fake, shown } = beginGame({ ...TEN_PER_SECOND, total: 900, at: wall - HOUR }, { wall });
  assert.ok(S.total >= 1e3);
  fake.step(FRAME_MS);
  assert.deepEqual(
    shown.of("toast").filter(([kind]) => kind === "NOUVEAU RANG"),
    [],
  );
});

test("the return to the window pays the hidden span once, at gross production", () => {
  const { fake, shown } = beginGame({ ...TEN_PER_SECOND, total: 900, olvane: 900 });
  play.parasites = [{ eaten: 0, x: 0, y: 0, dx: 0, dy: 0, cycle: 2, delay: 0 }];
  onVisibility(false);
  assert.deepEqual(shown.of("toast"), [], "1 s or less after the save: nothing");

  onVisibility(true);
  fake.advance(600e3);
  onVisibility(false);
  assert.deepEqual(shown.of("toast"), [["DE RETOUR", "+6 k d'olvane pendant l'absence"]]);
  assert.equal(S.olvane, 6900);
  assert.equal(S.offlineUsed, false);

  // Hidden and shown again before any save: only the new span counts.
  onVisibility(true);
  fake.advance(1500);
  onVisibility(false);
  assert.equal(shown.of("toast").length, 1);
  fake.advance(10);
  fake.runFrame();
  assert.ok(
    Math.abs(S.olvane - 6900 - 0.01 * 10 * 0.94) < 1e-9,
    "the next frame counts from the return",
  );
  assert.deepEqual(shown.of("toast")[1], ["NOUVEAU RANG", "Figurant"]);
});

test("a bonus that ran out while hidden ends on the first frame back, after paying the whole span", () => {
  const { fake, shown } = beginGame(TEN_PER_SECOND);
  play.buff = { ...BUFFS[0], until: fake.clock.frame + 10e3 };
  onVisibility(true);
  fake.advance(60e3);
  onVisibility(false);
  assert.equal(S.olvane, 10 * 7 * 60);
  fake.step(FRAME_MS);
  assert.equal(play.buff, null);
  assert.deepEqual(shown.of("hideBuff"), [[]]);
});

/** The harvest as first written: one hour per pass. @param {number} sucreAt @param {number} wall */
function harvestHourByHour(sucreAt, wall) {
  let n = 0;
  while (wall - sucreAt >= HOUR) {
    sucreAt += HOUR;
    n++;
  }
  return { n, sucreAt };
}

test("sugar catch-up counts whole hours at once, as the hour-by-hour harvest would", () => {
  const { fake, shown } = beginGame();
  const wall = fake.clock.wall;
  for (const ago of [0, HOUR - 1, HOUR, 3 * HOUR + 10 * 60e3, 400 * 24 * HOUR + 17, wall - 1]) {
    S.sucre = 0;
    S.sucreAt = wall - ago;
    const expected = harvestHourByHour(S.sucreAt, wall);
    assert.equal(recolteSucre(), expected.n, `${ago} ms ago`);
    assert.equal(S.sucre, expected.n);
    assert.equal(S.sucreAt, expected.sucreAt);
  }
  assert.deepEqual(shown.of("toast").slice(0, 2), [
    ["SUCRE MÛR", "1 sucre d'olvane"],
    ["SUCRE MÛR", "3 sucres d'olvane"],
  ]);
});

test("a sugar start absurdly far in the past is caught up at once", () => {
  const { fake } = beginGame();
  for (const sucreAt of [-1e300, -Number.MAX_VALUE]) {
    S.sucre = 0;
    S.sucreAt = sucreAt;
    assert.ok(recolteSucre() > 1e290);
    assert.ok(S.sucreAt <= fake.clock.wall && S.sucreAt > fake.clock.wall - HOUR);
    assert.equal(recolteSucre(), 0);
  }
});

test("sugar ripened while closed comes at start, and the hour grid holds", () => {
  const wall = 1_700_000_000_000;
  const { fake, shown } = beginGame({ sucreAt: wall - 3 * HOUR - 10 * 60e3 }, { wall });
  assert.equal(S.sucre, 3);
  assert.deepEqual(shown.of("toast")[0], ["SUCRE MÛR", "3 sucres d'olvane"]);
  fake.advance(50 * 60e3 - 1);
  assert.equal(recolteSucre(), 0);
  fake.advance(1);
  assert.equal(recolteSucre(), 1);
});

test("production feeds parasites exactly what it withholds", () => {
  const { fake } = beginGame({ owned: { casque: 100 } });
  assert.equal(cps(), 1600);
  const bug = () => ({ eaten: 0, x: 0, y: 0, dx: 0, dy: 0, cycle: 2, delay: 0 });
  play.parasites = [bug(), bug()];
  fake.step(250);
  assert.equal(play.parasites[0].eaten, 1600 * 0.06 * 0.25);
  assert.ok(Math.abs(S.olvane + 2 * play.parasites[0].eaten - 1600 * 0.25) < 1e-9);
});

test("a span paid by the offline gain at start is not paid again on the first return", () => {
  const wall = 1_700_000_000_000;
  const { fake, shown } = beginGame({ ...TEN_PER_SECOND, at: wall - 3 * HOUR }, { wall });
  assert.equal(S.olvane, 72000);
  onVisibility(true);
  fake.advance(1000);
  onVisibility(false);
  assert.equal(S.olvane, 72000);
  assert.deepEqual(
    shown.of("toast").filter(([kind]) => kind === "DE RETOUR"),
    [],
  );
});

test("an infinite production in a frame of no length leaves the bank as it was, never NaN", () => {
  const { fake, storage } = beginGame({ olvane: 5, total: 5 });
  S.owned.avant = 1e15;
  S.rep = 1e308;
  assert.equal(cps(), Infinity);
  play.parasites = [{ eaten: 0, x: 0, y: 0, dx: 0, dy: 0, cycle: 2, delay: 0 }];
  fake.step(0);
  assert.deepEqual([S.olvane, S.total, play.parasites[0].eaten], [5, 5, 0]);
  fake.step(16);
  assert.deepEqual([S.olvane, S.total], [Number.MAX_VALUE, Number.MAX_VALUE]);
  for (let i = 0; i < 80; i++) fake.step(i % 2 ? 0 : 16);
  const saved = JSON.parse(storage.items.get("olvaneSave"));
  assert.deepEqual([saved.olvane, saved.total], [Number.MAX_VALUE, Number.MAX_VALUE]);
});

test("a sugar time after now, saved by a clock that ran ahead, is brought back to now", () => {
  const { fake } = beginGame();
  S.sucreAt = fake.clock.wall + 8760 * HOUR;
  assert.equal(recolteSucre(), 0);
  assert.equal(S.sucreAt, fake.clock.wall);
  fake.advance(HOUR);
  assert.equal(recolteSucre(), 1);
});

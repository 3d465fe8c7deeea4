// The notes the game plays, heard through a recording audio context and compared
// with the game's sound tables.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/** @typedef {[number, string, number, number]} Heard frequency, waveform, length (s), peak gain */

/**
 * The notes played since the last call, rounded to what the tables state.
 * @param {import("playwright-core").Page} page
 * @returns {Promise<Heard[]>}
 */
const heard = (page) =>
  page.evaluate(() => {
    const w = /** @type {any} */ (window);
    const notes = w.__notes.splice(0);
    return notes.map((/** @type {any} */ n) => [
      Math.round(n.freq * 10) / 10,
      n.type,
      Math.round((n.stop - n.start) * 1000) / 1000,
      n.vol,
    ]);
  });

test("clicks, tabs, lots and purchases sound as the tables say", async () => {
  const game = await openGame(browser, {
    random: 0.5,
    audio: true,
    record: { olvane: 1e6, owned: { regard: 1 } },
  });
  const { page } = game;
  await game.press("#card");
  await game.press("#card");
  assert.deepEqual(await heard(page), [
    [490, "square", 0.045, 0.03],
    [495.5, "square", 0.045, 0.03],
  ]);
  // The first press also wins trophy 01 at the next half-second step.
  await game.run(700);
  assert.deepEqual(await heard(page), [
    [659, "triangle", 0.128, 0.05],
    [880, "triangle", 0.128, 0.05],
    [1174, "triangle", 0.128, 0.05],
  ]);
  await page.click(".bulkb >> text=×10");
  await game.tab("boost");
  assert.deepEqual(await heard(page), [
    [540, "square", 0.05, 0.04],
    [480, "square", 0.04, 0.025],
  ]);
  await page.click("#list .row");
  await game.run(200);
  assert.deepEqual(await heard(page), [
    [659, "triangle", 0.096, 0.05],
    [988, "triangle", 0.096, 0.05],
    [1318, "triangle", 0.096, 0.05],
  ]);
  assert.equal(
    await page.evaluate(() => /** @type {any} */ (window).__contexts),
    1,
    "one context for the page's life",
  );
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a critical press and a duel sound their own notes", async () => {
  const game = await openGame(browser, { random: 0.01, audio: true, record: { olvane: 20000 } });
  const { page } = game;
  await game.press("#card");
  assert.deepEqual((await heard(page))[0], [1245, "sawtooth", 0.17, 0.06]);
  await game.run(700);
  await game.tab("bat");
  await page.click("#list .row");
  await heard(page);
  await game.press("#mash");
  await game.press("#mash");
  assert.deepEqual(await heard(page), [
    [318, "square", 0.04, 0.03],
    [336, "square", 0.04, 0.03],
  ]);
  await game.run(6500);
  assert.deepEqual(
    (await heard(page)).filter(([, type]) => type === "sawtooth"),
    [
      [330, "sawtooth", 0.208, 0.05],
      [247, "sawtooth", 0.208, 0.05],
      [165, "sawtooth", 0.208, 0.05],
    ],
  );
  await game.context.close();
});

test("muted, the game plays nothing and makes no audio context", async () => {
  const game = await openGame(browser, {
    random: 0.5,
    audio: true,
    record: { muted: true, olvane: 1000 },
  });
  const { page } = game;
  await game.press("#card");
  await game.tab("up");
  await page.click("#list .row");
  await game.run(1000);
  const state = await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    return { contexts: w.__contexts, notes: w.__notes.length };
  });
  assert.deepEqual(state, { contexts: 0, notes: 0 });
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a page without audio support plays on in silence", async () => {
  const game = await openGame(browser, { random: 0.5, record: { olvane: 1000 } });
  const { page } = game;
  await page.evaluate(() => {
    window.AudioContext = /** @type {any} */ (
      class {
        constructor() {
          throw new Error("no audio here");
        }
      }
    );
  });
  await game.press("#card");
  await game.run(600);
  assert.deepEqual(await game.toasts(), ["TROPHÉE 01|PREMIER REGARD"]);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

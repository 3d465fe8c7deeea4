// Effects come and go on time and leave nothing behind, however long the game runs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

test("a notification stays 3.4 s, slides out for 0.3 s, then leaves; a burst stacks them", async () => {
  // Every draw is 0.01: the first press is a critical one.
  const game = await openGame(browser, { random: 0.01 });
  const { page } = game;
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__seen = [];
    new MutationObserver((changes) => {
      for (const c of changes) {
        const t = performance.now();
        c.addedNodes.forEach(() => w.__seen.push(["in", t]));
        c.removedNodes.forEach(() => w.__seen.push(["gone", t]));
        if (c.type === "attributes") w.__seen.push(["out", t]);
      }
    }).observe(/** @type {Node} */ (document.querySelector("#toasts")), {
      childList: true,
      subtree: true,
      attributeFilter: ["class"],
    });
  });
  // One critical press wins trophies 01 and 03 in the same check.
  await game.press("#card");
  await game.run(600);
  assert.deepEqual(await game.toasts(), ["TROPHÉE 01|PREMIER REGARD", "TROPHÉE 03|COUP CRITIQUE"]);
  const order = await page.$$eval("#toasts .toast", (all) =>
    all.map((t) => t.getBoundingClientRect().top),
  );
  assert.ok(order[0] < order[1], "the newest at the bottom");
  await game.run(4000);
  /** @type {[string, number][]} */
  const seen = await page.evaluate(() => /** @type {any} */ (window).__seen);
  const times = (/** @type {string} */ kind) => seen.filter(([k]) => k === kind).map(([, t]) => t);
  const [inA, inB] = times("in");
  assert.equal(inA, inB);
  assert.deepEqual(
    times("out").map((t) => Math.round(t - inA)),
    [3400, 3400],
  );
  assert.deepEqual(
    times("gone").map((t) => Math.round(t - inA)),
    [3700, 3700],
  );
  await game.context.close();
});

test("a burst of presses within one frame counts in full, combo included, under fewer numbers", async () => {
  // Every draw is 0.5: no press is critical.
  const game = await openGame(browser, { random: 0.5 });
  const { page } = game;
  // Thirty presses before the next frame.
  const box = await page.locator("#card").boundingBox();
  if (!box) throw new Error("no card");
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < 30; i++) {
    await page.mouse.down();
    await page.mouse.up();
  }
  await game.run(200);
  assert.equal(await game.text("#combo"), "×2.45", "up by 0.05 with each press");
  const numbers = await page.$$eval("#fx .pop", (all) => all.map((p) => p.textContent));
  // 1 for each press, times its combo: the first alone, then the 29 others' sum.
  assert.deepEqual(numbers, ["+1", "+50"]);
  await game.tab("stats");
  assert.match(String(await game.text("#list")), /Clics\s*30 · 0 critiques/);
  await game.context.close();
});

test("a long accelerated game leaves no growing number of elements on the page", async () => {
  const game = await openGame(browser, {
    record: { olvane: 1e7, total: 1e7, owned: { regard: 30, casque: 20, ralenti: 10 } },
  });
  const { page } = game;
  // Everything but the list (rebuilt at will) and the parasites (up to five live).
  const count = () =>
    page.evaluate(
      () =>
        [...document.querySelectorAll("body *")].filter(
          (e) => !e.closest("#list") && !e.closest(".para"),
        ).length,
    );
  // Once the start-up notifications are gone.
  await game.run(4000);
  assert.equal(await page.locator(".toast").count(), 0);
  const baseline = await count();
  let events = 0;
  for (let round = 0; round < 6; round++) {
    for (let i = 0; i < 40; i++) await game.press("#card");
    await game.tab("up");
    await page.click("#list .row >> nth=0");
    await game.tab(["boost", "tr", "stats", "shop", "bat", "up"][round]);
    events += 43;
    for (let s = 0; s < 3; s++) {
      await game.run(5000);
      if (await page.isVisible("#golden")) {
        await game.press("#golden");
        events += 1;
      }
      const para = page.locator(".para");
      if ((await para.count()) > 0) {
        await game.press(".para");
        events += 1;
      }
    }
  }
  assert.ok(events >= 250, `${events} events`);
  // The game goes on meanwhile: a parasite or a trophy may bring one more
  // notification late in a run, so give the last ones their 3.7 s to leave.
  const effects = page.locator(".pop, .spark, .toast");
  for (let waited = 0; waited < 12 && (await effects.count()) > 0; waited++) await game.run(1000);
  assert.equal(await effects.count(), 0);
  assert.equal(await count(), baseline);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

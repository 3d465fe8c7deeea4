// A game left open costs little: nothing is rewritten that did not change, the endless
// decorations step slowly while the window has no focus, and stand still for a player
// who asks for reduced motion.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/**
 * The endless decorations running on the page, by keyframes name, with their state
 * and time.
 * @param {import("playwright-core").Page} page
 */
const decorations = (page) =>
  page.evaluate(() =>
    document
      .getAnimations()
      .filter((a) => a instanceof CSSAnimation)
      .map((a) => ({
        name: /** @type {CSSAnimation} */ (a).animationName,
        state: a.playState,
        time: Number(a.currentTime),
      }))
      .filter((a) => ["shine", "halo", "monte", "bob", "spotpulse"].includes(a.name)),
  );

test("a game left alone, its tour open, writes nothing to the page but the news", async () => {
  const game = await openGame(browser, { firstStart: true });
  const { page } = game;
  await game.run(1000); // the first frames fill the empty displays and open the tour
  assert.equal(await page.getAttribute("#spot", "class"), "on", "the tour is open");
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__writes = [];
    new MutationObserver((changes) => {
      for (const change of changes) {
        const node = change.target instanceof Element ? change.target : change.target.parentElement;
        if (!node?.closest("#actus"))
          w.__writes.push(`${change.type} ${node?.id} ${change.attributeName ?? ""}`);
      }
    }).observe(document.body, {
      childList: true,
      characterData: true,
      attributes: true,
      subtree: true,
    });
  });
  await game.run(3000);
  assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__writes), []);
  await game.context.close();
});

test("without focus the decorations step a few times a second, and run again with it", async () => {
  const game = await openGame(browser);
  const { page } = game;
  const running = await decorations(page);
  assert.deepEqual(
    [...new Set(running.map((a) => a.name))].sort(),
    ["bob", "halo", "monte", "shine"],
    "the tour is over: its ring no longer pulses",
  );
  assert.ok(running.every((a) => a.state === "running"));

  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  const calm = await decorations(page);
  assert.ok(calm.every((a) => a.state === "paused"));
  await page.waitForTimeout(300);
  assert.deepEqual(await decorations(page), calm, "nothing moves between two steps");
  await game.run(1000);
  const stepped = await decorations(page);
  // Animation times are fractions of a millisecond, so their differences are
  // compared to the microsecond.
  assert.deepEqual(
    stepped.map((a, i) => Math.round((a.time - calm[i].time) * 1000) / 1000),
    calm.map(() => 1000),
    "four steps of 250 ms in a second",
  );

  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  assert.ok((await decorations(page)).every((a) => a.state === "running"));
  await game.context.close();
});

test("a player who asks for reduced motion sees still decorations", async () => {
  const game = await openGame(browser, { firstStart: true });
  const { page } = game;
  await game.run(1000);
  assert.equal(await page.getAttribute("#spot", "class"), "on", "the tour is open");
  assert.ok((await decorations(page)).some((a) => a.name === "spotpulse"));
  await page.emulateMedia({ reducedMotion: "reduce" });
  assert.deepEqual(await decorations(page), []);
  await page.emulateMedia({ reducedMotion: "no-preference" });
  assert.notDeepEqual(await decorations(page), []);
  await game.context.close();
});

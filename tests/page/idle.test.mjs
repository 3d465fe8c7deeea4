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

test("a gauge is rewritten only when it grew by a pixel or more", async () => {
  // Producing 48 a second: the gauges of the dearer buildings grow by a fraction of a
  // pixel at each half-second repaint, the nearer ones by a few pixels.
  const game = await openGame(browser, {
    record: {
      olvane: 5000,
      total: 20000,
      ever: 20000,
      owned: { regard: 20, casque: 10, ralenti: 3 },
    },
  });
  const { page } = game;
  await game.run(1000);
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__moves = [];
    const right = (/** @type {HTMLElement} */ bar) =>
      (Number(/inset\(0px? ([\d.]+)%/.exec(bar.style.clipPath)?.[1]) / 100) * bar.offsetWidth;
    const last = new Map();
    for (const bar of document.querySelectorAll("#list .bar"))
      last.set(bar, right(/** @type {HTMLElement} */ (bar)));
    new MutationObserver((changes) => {
      for (const change of changes) {
        const bar = /** @type {HTMLElement} */ (change.target);
        w.__moves.push(Math.abs(right(bar) - last.get(bar)));
        last.set(bar, right(bar));
      }
    }).observe(/** @type {Node} */ (document.querySelector("#list")), {
      attributes: true,
      attributeFilter: ["style"],
      subtree: true,
    });
  });
  await game.run(5000);
  /** @type {number[]} */
  const moves = await page.evaluate(() => /** @type {any} */ (window).__moves);
  assert.ok(moves.length > 0, "the nearer gauges move");
  assert.ok(
    moves.every((px) => px >= 0.9), // the written share keeps two decimals of a percent
    `moves in px: ${moves.map((px) => px.toFixed(2)).join(" ")}`,
  );
  await game.context.close();
});

test("the halo steps at its own pace, all step a few times a second without focus", async () => {
  const game = await openGame(browser);
  const { page } = game;
  const running = await decorations(page);
  assert.deepEqual(
    [...new Set(running.map((a) => a.name))].sort(),
    ["bob", "halo", "monte", "shine"],
    "the tour is over: its ring no longer pulses",
  );
  const state = (/** @type {typeof running} */ all) =>
    Object.fromEntries(all.map((a) => [a.name, a.state]));
  assert.deepEqual(state(running), {
    bob: "running",
    halo: "paused",
    monte: "running",
    shine: "running",
  });
  // The halo of a new game holds each picture a few tens of ms, on the game's clock.
  const halo = () =>
    decorations(page).then((all) => all.find((a) => a.name === "halo")?.time ?? NaN);
  const start = await halo();
  await page.waitForTimeout(300);
  assert.equal(await halo(), start, "held between two steps");
  await game.run(1000);
  const moved = (await halo()) - start;
  assert.ok(moved > 900 && moved <= 1000, `kept its pace: ${moved} ms in 1 s`);

  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  const calm = await decorations(page);
  assert.ok(calm.every((a) => a.state === "paused"));
  await page.waitForTimeout(300);
  assert.deepEqual(await decorations(page), calm, "nothing moves between two steps");
  await game.run(1000);
  const stepped = await decorations(page);
  // Animation times are fractions of a millisecond, so their differences are
  // compared to the microsecond. Each step lands in the frame after its timer.
  const moves = stepped.map((a, i) => Math.round((a.time - calm[i].time) * 1000) / 1000);
  assert.equal(new Set(moves).size, 1, "all step together");
  assert.ok(moves[0] > 750 && moves[0] <= 1000, `three or four steps in a second: ${moves[0]} ms`);

  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  assert.deepEqual(state(await decorations(page)), state(running));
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

// Times the page's own script per display frame in headless Chromium, in a late game
// with five parasites, a bonus running and the buildings list shown: plain frames,
// and the frames that carry the half-second step (trophies, repaint, save). Also
// counts layout shifts while the counter runs. Prints figures; fails on none.
//   node tools/bench-screen.mjs [--seconds 20]      (after scripts/build.sh)
import { parseArgs } from "node:util";
import { startBrowser } from "../tests/page/browser.mjs";
import { openGame } from "../tests/page/game.mjs";
import { UP, BOOSTS, SKINS } from "../game/tables.js";
import { median, quantile } from "./statistics.mjs";

const { values } = parseArgs({ options: { seconds: { type: "string", default: "20" } } });
const seconds = Number(values.seconds);

/** Every building in the hundreds, every boost, every appearance, most trophies. */
const LATE = {
  olvane: 3.7e22,
  total: 8.2e22,
  ever: 4e23,
  clicks: 250000,
  crits: 17500,
  bought: 4200,
  rep: 600,
  lives: 6,
  sucre: 4,
  owned: Object.fromEntries(UP.map((u, i) => [u.id, 320 - i * 10])),
  niveaux: Object.fromEntries(UP.map((u) => [u.id, 3])),
  boosts: Object.fromEntries(BOOSTS.map((b) => [b.id, true])),
  skins: Object.fromEntries(SKINS.map((k) => [k.id, true])),
  skin: "prisme",
  won: Array.from({ length: 92 }, (_, i) => (i % 7 === 3 ? null : true)),
  tuto: true,
};

/** Wraps the animation-frame callbacks to time each one; a frame that saves is a slow step. */
function timeFrames() {
  const w = /** @type {any} */ (window);
  w.__frames = [];
  w.__shifts = [];
  const setItem = Storage.prototype.setItem;
  let saved = false;
  /** @type {(this: Storage, key: string, value: string) => void} */
  Storage.prototype.setItem = function (key, value) {
    if (key === "olvaneSave") saved = true;
    return setItem.call(this, key, value);
  };
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    request((now) => {
      saved = false;
      const start = w.__realNow();
      callback(now);
      if (w.__timing) w.__frames.push([w.__realNow() - start, saved]);
    });
  w.__counter = { same: 0, resized: 0, last: "" };
  new MutationObserver(() => {
    const text = document.querySelector("#olvane")?.textContent ?? "";
    if (!w.__timing) return;
    if (text.length === w.__counter.last.length) w.__counter.same += 1;
    else w.__counter.resized += 1;
    w.__counter.last = text;
  }).observe(/** @type {Node} */ (document.querySelector("#olvane")), {
    subtree: true,
    characterData: true,
    childList: true,
  });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      const shift = /** @type {any} */ (entry);
      const nodes = (shift.sources ?? []).map((/** @type {any} */ s) => {
        const node = s.node;
        return node?.id || node?.className || node?.parentElement?.id || node?.nodeName;
      });
      w.__shifts.push({ value: shift.value, nodes });
    }
  }).observe({ type: "layout-shift" });
}

/** @param {number[]} list */
function figures(list) {
  const mean = list.reduce((a, b) => a + b, 0) / list.length;
  return `median ${median(list).toFixed(3)} ms, p99 ${quantile(list, 0.99).toFixed(3)} ms, mean ${mean.toFixed(3)} ms (${list.length} frames)`;
}

const browser = await startBrowser();
try {
  // Every draw 0: parasites every 90 s from 90 s on, a coin at 60 s and 120 s after each.
  const game = await openGame(browser, { record: LATE, random: 0, realNow: true });
  const { page } = game;
  await page.evaluate(timeFrames);
  for (let i = 0; i < 5; i++) await page.clock.fastForward(90_500);
  await game.run(100);
  while (!(await page.isVisible("#golden"))) await page.clock.fastForward(10_000);
  await game.press("#golden");
  await game.run(100);
  const setup = await page.evaluate(() => ({
    parasites: document.querySelectorAll(".para").length,
    buff: document.querySelector("#buff")?.textContent,
    view: document.querySelector(".tab.on")?.getAttribute("data-view"),
    cardTop: /** @type {HTMLElement} */ (document.querySelector("#cardwrap")).offsetTop,
  }));
  console.log(`late game: ${setup.parasites} parasites, bonus "${setup.buff}", view ${setup.view}`);

  // Real time from here: the browser's own frames.
  await page.clock.resume();
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__shifts.length = 0;
    w.__counter.last = document.querySelector("#olvane")?.textContent ?? "";
    w.__timing = true;
  });
  await page.waitForTimeout(seconds * 1000);
  const result = await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__timing = false;
    return {
      frames: /** @type {[number, boolean][]} */ (w.__frames),
      shifts: /** @type {number[]} */ (w.__shifts.map((/** @type {any} */ s) => s.value)),
      moved: [...new Set(w.__shifts.flatMap((/** @type {any} */ s) => s.nodes))],
      counterShifts: w.__shifts.filter((/** @type {any} */ s) =>
        s.nodes.some((/** @type {string} */ n) => n.startsWith("olvane")),
      ).length,
      updates: w.__counter,
      counter: document.querySelector("#olvane")?.textContent,
      cardTop: /** @type {HTMLElement} */ (document.querySelector("#cardwrap")).offsetTop,
      buff: document.querySelector("#buff")?.textContent,
    };
  });
  const plain = result.frames.filter(([, slow]) => !slow).map(([ms]) => ms);
  const slow = result.frames.filter(([, slowStep]) => slowStep).map(([ms]) => ms);
  console.log(`frame script time:             ${figures(plain)}   goal: median ≤ 0.3 ms`);
  console.log(`half-second step frame:        ${figures(slow)}   goal: median ≤ 2 ms`);
  const { same, resized } = result.updates;
  console.log(
    `counter updates:               ${same + resized} (${resized} changed the text's length); layout shifts on the counter: ${result.counterShifts}; card block ${setup.cardTop} px → ${result.cardTop} px; counter now ${result.counter}`,
  );
  console.log(
    `all layout shifts:             ${result.shifts.length} (score ${result.shifts.reduce((a, b) => a + b, 0).toFixed(4)}) on ${result.moved.join(", ") || "nothing"}; bonus now ${result.buff}`,
  );
  if (game.errors.length) console.log(`page errors: ${game.errors.join("; ")}`);
  await game.context.close();
} finally {
  await browser.close();
}

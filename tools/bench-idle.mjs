// What a game left alone costs the browser each second, in headless Chromium: a new
// game with the window focused, then the same game once the window has lost focus.
// Reads Chromium's own accounting (its performance metrics, and a trace for paint and
// raster) over the same seconds for this build and any older page folders given,
// round after round, and prints the medians side by side. Prints figures; fails on none.
//   node tools/bench-idle.mjs [--seconds 10] [--rounds 3] [--before OLD-PAGE-DIR]...
import { parseArgs } from "node:util";
import { basename, resolve } from "node:path";
import { chromium } from "playwright-core";
import { CHROMIUM, CHROMIUM_ARGS, PAGE_DIR } from "../tests/page/browser.mjs";
import { servePage } from "./serve.mjs";
import { median } from "./statistics.mjs";

const { values } = parseArgs({
  options: {
    seconds: { type: "string", default: "10" },
    rounds: { type: "string", default: "3" },
    before: { type: "string", multiple: true, default: [] },
  },
});
const seconds = Number(values.seconds);
const builds = [...values.before.map((dir) => resolve(dir)), PAGE_DIR];

/** Trace events whose time is paint work rather than script, style or layout. */
const PAINT_EVENTS = new Set(["Paint", "PaintImage", "RasterTask", "Layerize", "PrePaint"]);

/**
 * One measure: milliseconds of main-thread work per second by kind, style
 * recalculations and frames per second.
 * @param {import("playwright-core").Browser} browser
 * @param {string} url
 * @param {boolean} focused
 */
async function measure(browser, url, focused) {
  const context = await browser.newContext({ viewport: { width: 1360, height: 860 } });
  await context.addInitScript(() => {
    localStorage.setItem("olvaneHorsLigne", "1");
    localStorage.setItem("olvaneSave", JSON.stringify({ tuto: true }));
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForTimeout(2000);
  if (!focused) await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  const session = await context.newCDPSession(page);
  await session.send("Performance.enable");
  const metrics = async () =>
    Object.fromEntries(
      (await session.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]),
    );
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__frames = 0;
    const count = () => {
      w.__frames++;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
  await browser.startTracing(page, {
    categories: ["devtools.timeline", "disabled-by-default-devtools.timeline"],
  });
  const before = await metrics();
  await page.waitForTimeout(seconds * 1000);
  const after = await metrics();
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const frames = await page.evaluate(() => /** @type {any} */ (window).__frames);
  await context.close();
  const perSecond = (/** @type {string} */ name) => (after[name] - before[name]) / seconds;
  /** @type {{ name: string, dur?: number }[]} */
  const events = trace.traceEvents;
  const paintUs = events
    .filter((e) => PAINT_EVENTS.has(e.name))
    .reduce((sum, e) => sum + (e.dur ?? 0), 0);
  return {
    task: perSecond("TaskDuration") * 1000,
    script: perSecond("ScriptDuration") * 1000,
    style: perSecond("RecalcStyleDuration") * 1000,
    layout: perSecond("LayoutDuration") * 1000,
    paint: paintUs / 1000 / seconds,
    styles: perSecond("RecalcStyleCount"),
    fps: frames / seconds,
  };
}

const browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
const servers = await Promise.all(builds.map((dir) => servePage(dir)));
/** @type {Map<string, Record<string, number>[]>} */
const results = new Map();
for (let round = 0; round < Number(values.rounds); round++) {
  for (const [i, dir] of builds.entries()) {
    for (const focused of [true, false]) {
      const key = `${i === builds.length - 1 ? "this build" : basename(dir)}, ${focused ? "focused" : "no focus"}`;
      results.set(key, [
        ...(results.get(key) ?? []),
        await measure(browser, servers[i].url, focused),
      ]);
    }
  }
}
await browser.close();
await Promise.all(servers.map((server) => server.close()));

console.log(`A new game left alone, ${seconds} s a measure, medians of ${values.rounds} rounds`);
console.log(
  "page".padEnd(34) +
    "main thread  script   style  layout  paint+raster  styles/s  frames/s   (ms per second)",
);
for (const [key, runs] of results) {
  const m = (/** @type {string} */ name) => median(runs.map((r) => r[name]));
  console.log(
    key.padEnd(34) +
      [m("task"), m("script"), m("style"), m("layout"), m("paint")]
        .map((v) => v.toFixed(1).padStart(8))
        .join("") +
      m("styles").toFixed(1).padStart(12) +
      m("fps").toFixed(1).padStart(10),
  );
}

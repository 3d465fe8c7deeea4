// Lighthouse with its mobile settings (a mid-range phone on a throttled mobile
// connection, simulated) on the game as the account site serves it at /jouer/, in
// Debian's Chromium: its performance, accessibility and best-practices scores, the
// first visit's timings and the bytes it transfers, beside the goals.
//   node tools/bench-lighthouse.mjs [--runs 3]      (after scripts/build.sh)
// Prints medians; fails on no number, never on a number's value.
import lighthouse from "lighthouse";
import { launch } from "chrome-launcher";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { startSite } from "../site/tests/e2e/harness.mjs";
import { CHROMIUM } from "../tests/page/browser.mjs";
import { median } from "./statistics.mjs";

const { values } = parseArgs({ options: { runs: { type: "string", default: "3" } } });
const runs = Math.max(1, Number(values.runs) || 3);

/**
 * A Lighthouse report, as far as this reads it.
 * @typedef {{ categories: Record<string, { score: number }>,
 *   audits: Record<string, { numericValue?: number, score: number | null, scoreDisplayMode: string, title: string }> }} Report
 */

/** The scores, out of 100, by category, and their goals. */
const SCORES = [
  ["performance", "performance", "≥ 95"],
  ["accessibility", "accessibility", "100"],
  ["best practices", "best-practices", "100"],
];
/** The figures, by audit, and their goals. */
const AUDITS = [
  ["first contentful paint, ms", "first-contentful-paint", ""],
  ["largest contentful paint, ms", "largest-contentful-paint", ""],
  ["interactive, ms", "interactive", "≤ 3000"],
  ["total blocking time, ms", "total-blocking-time", ""],
  ["cumulative layout shift", "cumulative-layout-shift", ""],
  ["bytes transferred", "total-byte-weight", ""],
];
/** @type {{ name: string, goal: string, read: (report: Report) => number }[]} */
const FIGURES = [
  ...SCORES.map(([name, id, goal]) => ({
    name,
    goal,
    read: (/** @type {Report} */ report) => report.categories[id].score * 100,
  })),
  ...AUDITS.map(([name, id, goal]) => ({
    name,
    goal,
    read: (/** @type {Report} */ report) => report.audits[id].numericValue ?? NaN,
  })),
];

const dir = await mkdtemp(join(tmpdir(), "olvane-lighthouse-"));
const site = await startSite({ dir, args: ["--quiet", "--game", resolve("build/page-site")] });
const chrome = await launch({
  chromePath: CHROMIUM,
  chromeFlags: ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run"],
});
/** @type {Record<string, number[]>} */
const measured = Object.fromEntries(FIGURES.map(({ name }) => [name, []]));
/** @type {Set<string>} */
const missed = new Set();
try {
  for (let run = 0; run < runs; run++) {
    const result = await lighthouse(`${site.url}/jouer/`, {
      port: chrome.port,
      output: "json",
      logLevel: "error",
      onlyCategories: ["performance", "accessibility", "best-practices"],
    });
    const report = /** @type {Report | undefined} */ (/** @type {unknown} */ (result?.lhr));
    if (!report) throw new Error("bench-lighthouse: Lighthouse gave no report");
    for (const { name, read } of FIGURES) measured[name].push(read(report));
    // What kept a score from its best, to act on.
    for (const [id, audit] of Object.entries(report.audits)) {
      if (audit.score !== null && audit.score < 1 && audit.scoreDisplayMode === "binary") {
        missed.add(`${id}: ${audit.title}`);
      }
    }
  }
} finally {
  await chrome.kill();
  await site.stop();
  await rm(dir, { recursive: true, force: true });
}

console.log(`Lighthouse 12, mobile settings, on ${site.url}/jouer/; medians of ${runs} runs`);
for (const { name, goal } of FIGURES) {
  const value = median(measured[name]);
  if (!Number.isFinite(value)) throw new Error(`bench-lighthouse: no figure for ${name}`);
  const shown = value < 10 ? value.toFixed(3) : Math.round(value).toLocaleString("en");
  console.log(`  ${name.padEnd(30)} ${shown.padStart(10)}   ${goal ? `goal ${goal}` : ""}`);
}
if (missed.size) console.log(`audits not passed:\n  ${[...missed].join("\n  ")}`);

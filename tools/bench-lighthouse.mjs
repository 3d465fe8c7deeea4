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

/** Each score and figure: how it is read from a report, its goal, its unit. */
const FIGURES = [
  {
    name: "performance",
    read: (/** @type {any} */ r) => r.categories.performance.score * 100,
    goal: "≥ 95",
  },
  {
    name: "accessibility",
    read: (/** @type {any} */ r) => r.categories.accessibility.score * 100,
    goal: "100",
  },
  {
    name: "best practices",
    read: (/** @type {any} */ r) => r.categories["best-practices"].score * 100,
    goal: "100",
  },
  {
    name: "first contentful paint, ms",
    read: (/** @type {any} */ r) => r.audits["first-contentful-paint"].numericValue,
    goal: "",
  },
  {
    name: "largest contentful paint, ms",
    read: (/** @type {any} */ r) => r.audits["largest-contentful-paint"].numericValue,
    goal: "",
  },
  {
    name: "interactive, ms",
    read: (/** @type {any} */ r) => r.audits.interactive.numericValue,
    goal: "≤ 3000",
  },
  {
    name: "total blocking time, ms",
    read: (/** @type {any} */ r) => r.audits["total-blocking-time"].numericValue,
    goal: "",
  },
  {
    name: "cumulative layout shift",
    read: (/** @type {any} */ r) => r.audits["cumulative-layout-shift"].numericValue,
    goal: "",
  },
  {
    name: "bytes transferred",
    read: (/** @type {any} */ r) => r.audits["total-byte-weight"].numericValue,
    goal: "",
  },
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
    const report = /** @type {any} */ (result)?.lhr;
    if (!report) throw new Error("bench-lighthouse: Lighthouse gave no report");
    for (const { name, read } of FIGURES) measured[name].push(read(report));
    // What kept a score from its best, to act on.
    for (const [id, audit] of Object.entries(report.audits)) {
      const scored = /** @type {any} */ (audit);
      if (scored.score !== null && scored.score < 1 && scored.scoreDisplayMode === "binary") {
        missed.add(`${id}: ${scored.title}`);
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

// An outside look at the page's accessibility: axe-core's WCAG 2.1 A and AA rules over
// every view a player meets, from the sign-in form of a first start to the settings.
// The game's dim texts are its designed look; they must read clearly only when the
// player's system asks for more contrast, so contrast is checked in that look alone.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";
import { TABS } from "../../ui/views/tabs.js";

/** @typedef {import("playwright-core").Page} Page */
/** @typedef {Awaited<ReturnType<typeof openGame>>} Game */

const AXE = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const WCAG21_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/**
 * The views in the order a first start shows them; each opens from the one before.
 * @type {{ name: string, show: (game: Game) => Promise<unknown> }[]}
 */
const VIEWS = [
  { name: "the sign-in form", show: async () => {} },
  { name: "the main view", show: (game) => game.page.click("#cnxskip") },
  ...TABS.map((tab) => ({
    name: `the ${tab.long} tab`,
    show: (/** @type {Game} */ game) => game.tab(tab.key),
  })),
  { name: "the settings panel", show: (game) => game.page.click("#gear") },
];

/**
 * The serious and critical findings of axe over the whole page, one line each: what
 * failed, where, and what to fix.
 * @param {Page} page
 * @param {object} options axe's own run options
 */
async function findings(page, options) {
  const results = await page.evaluate(
    (opts) => /** @type {any} */ (window).axe.run(document, opts),
    options,
  );
  return /** @type {import("axe-core").Result[]} */ (results.violations)
    .filter((rule) => rule.impact === "serious" || rule.impact === "critical")
    .flatMap((rule) =>
      rule.nodes.map(
        (node) => `${rule.id} (${rule.impact}) at ${node.target.join(" ")}: ${node.failureSummary}`,
      ),
    );
}

/**
 * Walks every view of a first start in the given look and lists what axe finds in each.
 * @param {"no-preference" | "more"} contrast
 * @param {object} options
 */
async function walk(contrast, options) {
  const game = await openGame(browser, { record: { olvane: 20000 }, askAccount: true });
  const { page } = game;
  await page.emulateMedia({ contrast });
  await page.addScriptTag({ content: AXE });
  await game.run(900);
  // axe paces its own work by timers: the clock flows again for the walk.
  await page.clock.resume();
  const found = [];
  for (const view of VIEWS) {
    await view.show(game);
    await game.run(600);
    // Rows fade in as they arrive: axe reads the settled look, not a frame of the fade.
    await page.evaluate(() => {
      for (const motion of document.getAnimations())
        if (motion.effect?.getComputedTiming().iterations !== Infinity) motion.finish();
    });
    for (const line of await findings(page, options)) found.push(`${view.name}: ${line}`);
  }
  assert.deepEqual(game.errors, []);
  await game.context.close();
  return found;
}

test("every view passes axe's WCAG 2.1 A and AA rules in the game's own look", async () => {
  const found = await walk("no-preference", {
    runOnly: { type: "tag", values: WCAG21_AA },
    // The designed look keeps its dim texts; their contrast is checked in the next test.
    rules: { "color-contrast": { enabled: false } },
  });
  assert.deepEqual(found, [], found.join("\n"));
});

test("every view's texts reach AA contrast when the system asks for more contrast", async () => {
  const found = await walk("more", { runOnly: { type: "rule", values: ["color-contrast"] } });
  assert.deepEqual(found, [], found.join("\n"));
});

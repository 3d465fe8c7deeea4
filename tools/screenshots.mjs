// Renders the game in headless Chromium into a folder of PNG files: every tab at four
// window sizes, then every overlay, so the screen can be looked at without playing.
//   node tools/screenshots.mjs [--out screenshots]      (after scripts/build.sh)
import { mkdir, rm } from "node:fs/promises";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { startBrowser } from "../tests/page/browser.mjs";
import { openGame, T0 } from "../tests/page/game.mjs";

const { values } = parseArgs({ options: { out: { type: "string", default: "screenshots" } } });
const out = resolve(values.out ?? "screenshots");
await rm(out, { recursive: true, force: true });
await mkdir(out, { recursive: true });

const SIZES = [
  [1360, 860],
  [960, 660],
  [820, 700],
  [390, 844],
];
const TABS = ["up", "boost", "sucre", "shop", "bat", "tr", "fonds", "clt", "stats", "re"];

/** A game some hours in: a few ranks, buildings, boosts on offer, sugar, trophies. */
const MIDGAME = {
  olvane: 2.4e7,
  total: 6.1e7,
  ever: 2e12,
  clicks: 1843,
  crits: 131,
  bought: 212,
  maxCombo: 2.4,
  rep: 3,
  lives: 1,
  wins: 4,
  losses: 2,
  streak: 1,
  bestStreak: 3,
  dorees: 6,
  paras: 4,
  sucre: 3,
  owned: { regard: 60, casque: 45, ralenti: 30, phonk: 25, edit: 12, toctoc: 6, main: 3 },
  niveaux: { regard: 2, casque: 1 },
  boosts: { "regard-1": true, "regard-10": true, "casque-1": true, "clic-0": true },
  skins: { base: true, rose: true, cyber: true },
  skin: "cyber",
  won: [true, true, true, true, true, null, true, null, true, true],
  battus: { pnj: true, tiktok: true },
  tuto: true,
};

const browser = await startBrowser();
/** @type {string[]} */
const written = [];

/**
 * @param {import("playwright-core").Page} page
 * @param {string} name
 */
async function shot(page, name) {
  // Let the entrance animations (real time, not the game's clock) settle.
  await page.waitForTimeout(450);
  const file = join(out, `${name}.png`);
  await page.screenshot({ path: file });
  written.push(file);
}

try {
  for (const [width, height] of SIZES) {
    const game = await openGame(browser, { record: MIDGAME, viewport: { width, height } });
    await game.run(4000);
    for (const [i, key] of TABS.entries()) {
      await game.tab(key);
      await shot(game.page, `${width}x${height}-${String(i + 1).padStart(2, "0")}-${key}`);
    }
    await game.context.close();
  }

  for (const [width, height] of [SIZES[0], SIZES[3]]) {
    const size = `${width}x${height}`;
    const viewport = { width, height };
    // The offline popup at start, with the notifications of that start.
    let game = await openGame(browser, {
      record: { ...MIDGAME, at: T0 - 45 * 60 * 1000 },
      viewport,
    });
    await shot(game.page, `${size}-overlay-popup`);
    await game.context.close();

    // A duel while it runs, then its result.
    game = await openGame(browser, { record: MIDGAME, viewport });
    await game.run(4000);
    await game.tab("bat");
    await game.page.click("#list .row >> nth=1");
    for (let i = 0; i < 14; i++) await game.press("#mash");
    await game.run(2500);
    await shot(game.page, `${size}-overlay-duel`);
    for (let i = 0; i < 20; i++) await game.press("#mash");
    await game.run(3600);
    await shot(game.page, `${size}-overlay-duel-result`);
    await game.context.close();

    // The coin, the bonus banner with its notification, then parasites on the card.
    game = await openGame(browser, { record: MIDGAME, viewport, random: 0.5 });
    await game.run(121_000);
    await shot(game.page, `${size}-overlay-coin`);
    await game.press("#golden");
    await game.run(300);
    await shot(game.page, `${size}-overlay-buff-toast`);
    // With every draw at 0.5 the parasites settle at 135 s and 285 s.
    await game.run(170_000);
    await shot(game.page, `${size}-overlay-parasites`);
    await game.context.close();
  }
} finally {
  await browser.close();
}
console.log(`${written.length} screenshots in ${out}`);

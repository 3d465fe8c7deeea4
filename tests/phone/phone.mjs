// The game as the account site serves it at /jouer/, opened in Debian's Chromium as
// a phone: a touch screen, a phone's viewport, taps. The real site serves the page
// built for it (build/page-site, or a copy a test changes) and its account calls.
import { chromium } from "playwright-core";
import { cp, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { startSite } from "../../site/tests/e2e/harness.mjs";
import { CHROMIUM, CHROMIUM_ARGS } from "../page/browser.mjs";

export const PAGE_SITE_DIR = resolve(process.env.OLVANE_PAGE_SITE_DIR ?? "build/page-site");

/** The smallest and the largest phones the layout is made for, held upright. */
export const PHONES = {
  small: { width: 360, height: 640 },
  large: { width: 430, height: 932 },
};

/**
 * Starts the site on a copy of the page's folder (which a test may replace with
 * another release) and a browser.
 */
export async function startPhoneSite() {
  const dir = await mkdtemp(join(tmpdir(), "olvane-phone-"));
  const game = join(dir, "jouer");
  await cp(PAGE_SITE_DIR, game, { recursive: true });
  const site = await startSite({ dir, args: ["--quiet", "--game", game] });
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
  return {
    site,
    game,
    address: `${site.url}/jouer/`,
    /**
     * A phone's browser on the game.
     * @param {{ viewport?: { width: number, height: number }, record?: object }} [options]
     *   `record`: a game saved on the phone before, played without an account
     */
    async open({ viewport = PHONES.large, record } = {}) {
      const context = await browser.newContext({
        viewport,
        deviceScaleFactor: 2,
        isMobile: true,
        hasTouch: true,
      });
      if (record) {
        await context.addInitScript(
          (text) => {
            if (sessionStorage.getItem("seeded")) return;
            localStorage.setItem("olvaneSave", text);
            localStorage.setItem("olvaneHorsLigne", "1");
            sessionStorage.setItem("seeded", "1");
          },
          JSON.stringify({ tuto: true, ...record }),
        );
      }
      const page = await context.newPage();
      /** @type {string[]} */
      const errors = [];
      page.on("pageerror", (error) => errors.push(error.message));
      page.on("console", (message) => {
        // Account calls that cannot reach the site are the account parts' to say.
        const account = message.location().url.includes("/api/");
        if (message.type() === "error" && !account) errors.push(message.text());
      });
      await page.goto(`${site.url}/jouer/`);
      return { page, context, errors };
    },
    async close() {
      await browser.close();
      await site.stop();
      await rm(dir, { recursive: true, force: true });
    },
  };
}

/**
 * Taps the centre of an element, wherever it drifts (the card bobs).
 * @param {import("playwright-core").Page} page
 * @param {string} selector
 */
export const tap = (page, selector) => page.locator(selector).first().tap({ force: true });

/**
 * The game's counter as a number (the bank as the screen shows it).
 * @param {import("playwright-core").Page} page
 */
export async function shownOlvane(page) {
  const text = (await page.textContent("#olvanen")) ?? "";
  return Number(text.replace(/\s/g, ""));
}

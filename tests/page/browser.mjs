// Headless Debian Chromium driven by playwright-core, serving the built page on
// loopback. Every page test goes through here; a missing browser fails the test.
import { chromium } from "playwright-core";
import { resolve } from "node:path";
import { servePage } from "../../tools/serve.mjs";

export const CHROMIUM = process.env.OLVANE_CHROMIUM ?? "/usr/bin/chromium";
export const PAGE_DIR = resolve(process.env.OLVANE_PAGE_DIR ?? "build/page");
/** Headless, and nothing that reaches out to the network on its own. */
export const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/**
 * Starts the server (on the built page, or another folder) and a browser (playwright gives it a fresh profile); `open` loads the page in a fresh context and
 * records script errors and console lines.
 */
export async function startBrowser(folder = PAGE_DIR) {
  const server = await servePage(folder);
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: CHROMIUM_ARGS,
  });
  return {
    url: server.url,
    /**
     * @param {string} [hash] fragment of the address, "#test" for the self-check
     * @param {{ width: number, height: number }} [viewport]
     * @param {(page: import("playwright-core").Page) => Promise<unknown>} [before] runs before
     *   the page loads: clock, init scripts, seeded storage
     */
    async open(hash = "", viewport = { width: 1360, height: 860 }, before) {
      const context = await browser.newContext({ viewport });
      const page = await context.newPage();
      await before?.(page);
      /** @type {string[]} */
      const errors = [];
      /** @type {string[]} */
      const console = [];
      page.on("pageerror", (error) => errors.push(error.message));
      page.on("console", (message) => {
        console.push(message.text());
        // A rank without a video beside the page asks for one all the same: black.
        // A player's picture the site no longer has: the empty circle shows instead.
        // A game the site refuses as not carrying on from its latest: the choice shows.
        const missing = /\/fonds\/\d+\.mp4$|\/api\/files\/|\/api\/app\/save$/.test(
          message.location().url,
        );
        if (message.type() === "error" && !missing) errors.push(message.text());
      });
      await page.goto(server.url + "index.html" + hash);
      return { page, context, errors, console };
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// Storage that fails under the game, in Chromium's own local storage: a read that
// fails at start, a storage that is full, a record the game cannot take.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { mkdtemp, mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { CHROMIUM, PAGE_DIR, startBrowser } from "./browser.mjs";
import { servePage } from "../../tools/serve.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/**
 * Keeps every notification the page shows, even after it has left the screen.
 * @param {import("playwright-core").Page} page
 */
const keepToasts = (page) =>
  page.addInitScript(() => {
    /** @type {string[]} */
    const told = [];
    Object.assign(window, { __told: told });
    new MutationObserver((changes) => {
      for (const change of changes)
        for (const node of change.addedNodes)
          if (node instanceof HTMLElement && node.classList.contains("toast"))
            told.push(
              `${node.querySelector(".k")?.textContent}|${node.querySelector(".t")?.textContent}`,
            );
    }).observe(document, { childList: true, subtree: true });
  });

/** @param {import("playwright-core").Page} page @returns {Promise<string[]>} */
const told = (page) => page.evaluate(() => /** @type {any} */ (window).__told);

/**
 * Presses the card where it is, in the middle of its bob; never a critical hit.
 * @param {import("playwright-core").Page} page
 */
async function pressCard(page) {
  // Without a stored choice the sign-in form covers the game: this player skips it.
  if (await page.isVisible("#cnx")) await page.click("#cnxskip");
  await page.evaluate(() => (Math.random = () => 0.5));
  const box = await page.locator("#card").boundingBox();
  if (!box) throw new Error("the card is not on screen");
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

/**
 * The counter once the game has painted it, which comes with a frame after the load.
 * @param {import("playwright-core").Page} page
 */
async function counter(page) {
  await page.waitForFunction(() => document.getElementById("olvanen")?.textContent !== "");
  return page.textContent("#olvanen");
}

/** Half-second saves need frames: a few of them pass in this time. */
const SEVERAL_SAVES_MS = 2000;

test("a read that fails at start never leads to a save over the record", async () => {
  const record = JSON.stringify({ olvane: 4321, total: 4321 });
  const { page, context, errors } = await browser.open("", undefined, (page) =>
    page.addInitScript((text) => {
      // The first start of this tab: the record is there, but reading it fails once.
      if (sessionStorage.getItem("started")) return;
      sessionStorage.setItem("started", "1");
      localStorage.setItem("olvaneSave", text);
      const getItem = Storage.prototype.getItem;
      let failures = 1;
      Storage.prototype.getItem = function (/** @type {string} */ key) {
        if (key === "olvaneSave" && failures-- > 0) throw new DOMException("I/O", "UnknownError");
        return getItem.call(this, key);
      };
    }, record),
  );
  await page.waitForLoadState("load");
  assert.equal(await counter(page), "0", "the game plays on in memory");
  await pressCard(page);
  await page.waitForTimeout(SEVERAL_SAVES_MS);
  assert.equal(await page.evaluate(() => localStorage.getItem("olvaneSave")), record);

  await page.reload();
  await page.waitForLoadState("load");
  assert.equal(await counter(page), "4.32", "a later start finds the record");
  assert.equal(await page.textContent("#olvaneu"), "k");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a full storage keeps the game running and says so once", async () => {
  const { page, context, errors } = await browser.open("", undefined, async (page) => {
    await keepToasts(page);
    await page.addInitScript(() => {
      if (sessionStorage.getItem("filled")) return;
      sessionStorage.setItem("filled", "1");
      // Fill the origin's storage to the last character it takes.
      let i = 0;
      for (let size = 1 << 20; size >= 1; size >>= 1) {
        const chunk = "x".repeat(size);
        try {
          for (;;) localStorage.setItem(`plein${i++}`, chunk);
        } catch {
          // Full at this size: go on with smaller pieces.
        }
      }
    });
  });
  await page.waitForLoadState("load");
  for (let i = 0; i < 5; i++) await pressCard(page);
  await page.waitForTimeout(SEVERAL_SAVES_MS);
  assert.deepEqual(
    (await told(page)).filter((t) => t.startsWith("STOCKAGE")),
    ["STOCKAGE PLEIN|la partie continue sans être enregistrée"],
  );
  assert.equal(await page.evaluate(() => localStorage.getItem("olvaneSave")), null);
  assert.equal(await page.textContent("#olvanen"), "5", "the game counts on in memory");
  assert.deepEqual(errors, []);
  await context.close();
});

test("with the site's storage blocked the game plays in memory, and the record waits for a later start", async () => {
  const server = await servePage(PAGE_DIR);
  const profile = await mkdtemp(join(tmpdir(), "olvane-profile-"));
  await mkdir(join(profile, "Default"), { recursive: true });
  /**
   * Starts Chromium on the same profile, with the site's storage allowed or blocked
   * by the browser's own setting, and runs `play` on the game.
   * @template T
   * @param {boolean} blocked
   * @param {(page: import("playwright-core").Page) => Promise<T>} play
   */
  async function start(blocked, play) {
    const preferences = join(profile, "Default", "Preferences");
    const saved = JSON.parse(await readFile(preferences, "utf8").catch(() => "{}"));
    saved.profile = {
      ...saved.profile,
      default_content_setting_values: { cookies: blocked ? 2 : 1 },
    };
    await writeFile(preferences, JSON.stringify(saved));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
    });
    try {
      await context.addInitScript(() => {
        try {
          if (!localStorage.getItem("olvaneSave"))
            localStorage.setItem("olvaneSave", JSON.stringify({ olvane: 777, total: 777 }));
        } catch {
          // Blocked: the game finds out for itself.
        }
      });
      const page = context.pages()[0] ?? (await context.newPage());
      /** @type {string[]} */
      const errors = [];
      page.on("pageerror", (error) => errors.push(error.message));
      await page.goto(server.url + "index.html");
      const result = await play(page);
      assert.deepEqual(errors, []);
      return result;
    } finally {
      await context.close();
    }
  }
  try {
    assert.equal(await start(false, counter), "777");
    const denied = await start(true, async (page) => {
      const read = await page.evaluate(() => {
        try {
          localStorage.getItem("olvaneSave");
          return "read";
        } catch (failure) {
          return /** @type {Error} */ (failure).name;
        }
      });
      await pressCard(page);
      await page.waitForTimeout(SEVERAL_SAVES_MS);
      return [read, await page.textContent("#olvanen")];
    });
    assert.deepEqual(denied, ["SecurityError", "1"], "a new game in memory");
    assert.equal(await start(false, counter), "777");
  } finally {
    await server.close();
    await rm(profile, { recursive: true, force: true });
  }
});

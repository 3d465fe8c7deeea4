import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

test("the built page loads in Chromium without a script error", async () => {
  const { page, errors, context } = await browser.open();
  await page.waitForLoadState("load");
  assert.equal(await page.title(), "Olvane");
  const themeColour = await page.getAttribute('meta[name="theme-color"]', "content");
  assert.equal(themeColour, "#09090a");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the page starts on an unreadable record, keeps it aside and saves a new game", async () => {
  const { page, errors, context } = await browser.open("", undefined, (page) =>
    page.addInitScript(() => localStorage.setItem("olvaneSave", "{cassé")),
  );
  await page.waitForLoadState("load");
  const kept = await page.evaluate(() => localStorage.getItem("olvaneSaveIllisible"));
  assert.equal(kept, "{cassé");
  assert.equal(
    await page.textContent("#toasts .toast"),
    "SAUVEGARDE ILLISIBLEune copie est mise de côté",
  );
  // The half-second step writes the new game's record over the unreadable one.
  await page.waitForFunction(() => localStorage.getItem("olvaneSave")?.startsWith('{"olvane":'));
  assert.equal(await page.evaluate(() => localStorage.getItem("olvaneSaveIllisible")), "{cassé");
  assert.deepEqual(errors, []);
  await context.close();
});

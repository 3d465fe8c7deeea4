// One world per test file: Chromium on the page built against a real site, the
// site itself, and the helpers a test needs to play through the account screens.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startBrowser } from "../page/browser.mjs";
import { openGame } from "../page/game.mjs";
import { buildPage, startSite } from "./site.mjs";

export async function startWorld() {
  const pageDir = await mkdtemp(join(tmpdir(), "olvane-page-"));
  // The page's origin first, so that the site lets it call; then the page, built
  // with the site's address.
  const browser = await startBrowser(pageDir);
  const site = await startSite(new URL(browser.url).origin);
  await buildPage(pageDir, site.url);
  return {
    browser,
    site,
    pageDir,
    /** @param {import("../page/game.mjs").GameOptions} [options] */
    open: (options) => openGame(browser, options),
    async close() {
      await browser.close();
      await site.close();
      await rm(pageDir, { recursive: true, force: true });
    },
  };
}

/** A call to the site's score address, its preflight aside. @param {import("playwright-core").Request} request */
const isScoreCall = (request) =>
  request.url().endsWith("/api/app/clicker") && request.method() !== "OPTIONS";

/**
 * Requests the page made to the site's score address, as "METHOD body".
 * @param {import("playwright-core").Page} page
 */
export function watchScoreCalls(page) {
  /** @type {string[]} */
  const calls = [];
  page.on("request", (request) => {
    if (isScoreCall(request)) calls.push(`${request.method()} ${request.postData() ?? ""}`.trim());
  });
  return calls;
}

/**
 * Score calls the site has answered, or that failed, as "METHOD status": once a
 * test has seen them here, what it does to the site next cannot overtake them.
 * @param {import("playwright-core").Page} page
 */
export function watchScoreAnswers(page) {
  /** @type {string[]} */
  const answers = [];
  page.on("requestfinished", async (request) => {
    if (!isScoreCall(request)) return;
    // A page closed meanwhile no longer tells its answers: nothing is left to record.
    const response = await request.response().catch(() => undefined);
    answers.push(`${request.method()} ${response?.status()}`);
  });
  page.on("requestfailed", (request) => {
    if (isScoreCall(request)) answers.push(`${request.method()} failed`);
  });
  return answers;
}

/**
 * Fills the sign-in form and submits it; resolves once the form has closed or shows
 * an error, or the account's game is offered beside this one.
 * @param {import("playwright-core").Page} page
 * @param {string} identifiant
 * @param {string} motDePasse
 */
export async function signIn(page, identifiant, motDePasse) {
  await page.fill("#cnxid", identifiant);
  await page.fill("#cnxmdp", motDePasse);
  await page.click("#cnxok");
  await page.waitForFunction(
    () =>
      !document.getElementById("cnx")?.classList.contains("on") ||
      document.getElementById("cnxerr")?.textContent !== "" ||
      document.getElementById("choix")?.classList.contains("on"),
  );
}

/**
 * Keeps this machine's game when the account's is offered at sign-in, and waits for
 * the sign-in to end.
 * @param {import("playwright-core").Page} page
 */
export async function keepThisGame(page) {
  await page.click("#choixici");
  await page.waitForFunction(() => !document.getElementById("cnx")?.classList.contains("on"));
}

/**
 * The stored sign-in keys and record fields a test checks.
 * @param {import("playwright-core").Page} page
 */
export const stored = (page) =>
  page.evaluate(() => ({
    jeton: localStorage.getItem("olvaneJeton"),
    compte: localStorage.getItem("olvaneCompte"),
    horsLigne: localStorage.getItem("olvaneHorsLigne"),
    save: JSON.parse(localStorage.getItem("olvaneSave") ?? "null"),
  }));

/**
 * Waits for the site and the page to get somewhere, 5 s at most.
 * @param {() => boolean | Promise<boolean>} done
 */
export async function waitFor(done) {
  for (let i = 0; i < 200 && !(await done()); i++) await new Promise((r) => setTimeout(r, 25));
  assert.ok(await done(), "waited 5 s");
}

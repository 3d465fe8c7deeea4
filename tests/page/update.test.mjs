// The update banner inside a stand-in desktop program: the check's timing, the
// banner's texts, the save before the download, the progress, the failure shown
// with the buttons back, "plus tard", and nothing at all in a plain browser.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

const FIRST_CHECK_MS = 4000;
const HALF_HOUR_MS = 1800000;

/**
 * @typedef {object} Plan
 * @property {boolean} [found] the check finds release 0.5.0
 * @property {boolean} [systemInstallation] the program belongs to the system's packages
 * @property {string} [checkError] the check fails with this text
 * @property {unknown[]} [events] sent during the download
 * @property {string} [installError] the installation fails with this text
 */

/**
 * Runs in the page before the game: a bridge whose updater follows the plan and
 * records every call, with the banner's text after each download event and the
 * saved bank at the moment the download starts.
 * @param {Plan} plan
 */
function standInUpdater(plan) {
  const w = /** @type {any} */ (window);
  w.__calls = [];
  w.__texts = [];
  const descriptor = {
    version: "0.5.0",
    currentVersion: "0.4.1",
    date: "2026-12-13T10:00:00Z",
    body: "Des duels plus vifs.",
    rawJson: {},
    rid: 7,
    systemInstallation: plan.systemInstallation ?? false,
  };
  w.hostBridge = {
    process: {
      relaunch: async () => void w.__calls.push("relaunch"),
    },
    updater: {
      check: async () => {
        w.__calls.push("check");
        if (plan.checkError) throw plan.checkError;
        return plan.found ? descriptor : null;
      },
      downloadAndInstall: async (
        /** @type {{ rid: number }} */ update,
        /** @type {(event: unknown) => void} */ onEvent,
      ) => {
        const saved = JSON.parse(localStorage.getItem("olvaneSave") ?? "{}");
        w.__calls.push(`install ${update.rid} bank ${Math.floor(saved.olvane ?? 0)}`);
        for (const event of plan.events ?? []) {
          onEvent(event);
          w.__texts.push(document.getElementById("majd")?.textContent);
        }
        if (plan.installError) throw plan.installError;
      },
    },
  };
}

/** @param {Plan | null} plan null for a plain browser */
async function openWith(plan) {
  const game = await openGame(browser, {
    init: (page) => (plan ? page.addInitScript(standInUpdater, plan) : Promise.resolve()),
  });
  const { page } = game;
  return {
    ...game,
    /** @returns {Promise<string[]>} */
    calls: () => page.evaluate(() => /** @type {any} */ (window).__calls ?? []),
    shown: () => page.$eval("#maj", (banner) => banner.classList.contains("on")),
    /** Jumps ahead, each due timer firing once. @param {number} ms */
    jump: (ms) => page.clock.fastForward(ms),
  };
}

test("a release found 4 s after start is offered, saved for, downloaded and relaunched", async () => {
  const game = await openWith({
    found: true,
    events: [
      { event: "Started", data: { contentLength: 2000 } },
      { event: "Progress", data: { chunkLength: 500 } },
      { event: "Progress", data: { chunkLength: 1500 } },
      { event: "Finished" },
    ],
  });
  await game.jump(FIRST_CHECK_MS - 100);
  assert.deepEqual(await game.calls(), []);
  await game.jump(200);
  assert.deepEqual(await game.calls(), ["check"]);
  assert.equal(await game.shown(), true);
  assert.equal(await game.text("#majd"), "Version 0.5.0 prete a installer. Des duels plus vifs.");

  // Olvane earned since the last autosave is in the record before the download.
  await game.page.evaluate(() => localStorage.removeItem("olvaneSave"));
  for (let i = 0; i < 3; i++) await game.press("#card");
  await game.page.click("#majok");
  await game.page.waitForFunction(() => /** @type {any} */ (window).__calls.includes("relaunch"));
  const calls = await game.calls();
  assert.equal(calls.length, 3);
  assert.match(calls[1], /^install 7 bank [1-9]/);
  assert.deepEqual(await game.page.evaluate(() => /** @type {any} */ (window).__texts), [
    "Telechargement…",
    "Telechargement 25 %",
    "Telechargement 100 %",
    "Installation…",
  ]);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a failed installation is shown and can be tried again", async () => {
  const game = await openWith({ found: true, installError: "The signature verification failed" });
  await game.jump(FIRST_CHECK_MS + 100);
  await game.page.click("#majok");
  await game.page.waitForFunction(() => document.getElementById("majd")?.textContent !== "");
  await game.page.waitForFunction(
    () => !(/** @type {HTMLButtonElement} */ (document.getElementById("majok")).disabled),
  );
  assert.equal(await game.text("#majd"), "Echec : The signature verification failed");
  assert.equal(await game.page.isVisible("#majnon"), true);
  await game.page.click("#majok");
  await game.page.waitForFunction(() => /** @type {any} */ (window).__calls.length === 3);
  const calls = await game.calls();
  assert.deepEqual(
    calls.map((c) => c.split(" bank")[0]),
    ["check", "install 7", "install 7"],
  );
  assert.equal(await game.shown(), true);
  await game.context.close();
});

test("a game the package manager installed names the release, sends the player there and offers no download", async () => {
  const game = await openWith({ found: true, systemInstallation: true });
  await game.jump(FIRST_CHECK_MS + 100);
  assert.equal(await game.shown(), true);
  assert.equal(
    await game.text("#majd"),
    "La version 0.5.0 est sortie : mets le jeu à jour avec le gestionnaire de paquets de ton système. " +
      "Des duels plus vifs.",
  );
  assert.equal(await game.page.isVisible("#majok"), false);
  await game.page.click("#majnon");
  assert.equal(await game.shown(), false);
  assert.deepEqual(await game.calls(), ["check"]);
  await game.context.close();
});

test("after « plus tard » the banner goes and no further check is made", async () => {
  const game = await openWith({ found: true });
  await game.jump(FIRST_CHECK_MS + 100);
  await game.page.click("#majnon");
  assert.equal(await game.shown(), false);
  await game.jump(HALF_HOUR_MS);
  await game.jump(HALF_HOUR_MS);
  assert.deepEqual(await game.calls(), ["check"]);
  await game.context.close();
});

test("a failed check only warns in the console and is tried again half an hour later", async () => {
  const game = await openWith({ checkError: "site injoignable" });
  await game.jump(FIRST_CHECK_MS + 100);
  assert.ok(game.console.includes("maj indisponible : site injoignable"), game.console.join("\n"));
  assert.equal(await game.shown(), false);
  await game.jump(HALF_HOUR_MS);
  assert.deepEqual(await game.calls(), ["check", "check"]);
  await game.context.close();
});

test("in a plain browser there is no updater and nothing shows", async () => {
  const game = await openWith(null);
  await game.jump(FIRST_CHECK_MS + 100);
  await game.jump(HALF_HOUR_MS);
  assert.equal(await game.shown(), false);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

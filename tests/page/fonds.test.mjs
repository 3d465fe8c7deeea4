// Background videos by rank, with a real H.264 file picked through the FONDS view:
// it plays behind the game, survives a restart and a reset, and a right-click takes
// it away. A failing database loses the pick but not the notice.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";
import { makeVideo } from "./video.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
/** @type {string} */
let clipPath;
before(async () => {
  clipPath = makeVideo();
  browser = await startBrowser();
});
after(() => browser?.close());

/**
 * Clicks a row of the FONDS view and gives the picker a file.
 * @param {{ page: import("playwright-core").Page }} game
 * @param {number} i rank index
 * @param {string | { name: string, mimeType: string, buffer: Buffer }} file
 */
async function pick({ page }, i, file) {
  const chosen = page.waitForEvent("filechooser");
  await page.click(`#list .row >> nth=${i}`);
  const chooser = await chosen;
  assert.equal(chooser.isMultiple(), false);
  assert.equal(await chooser.element().getAttribute("accept"), "video/*");
  await chooser.setFiles(file);
}

/** What the background shows. @param {import("playwright-core").Page} page */
const background = (page) =>
  page.$eval("#bg", (node) => {
    const v = /** @type {HTMLVideoElement} */ (node);
    const src = v.getAttribute("src") ?? "";
    return {
      src: src.startsWith("blob:") ? "kept" : src,
      on: v.classList.contains("on"),
      playing: !v.paused && v.readyState >= 2,
    };
  });

/**
 * Waits until the background is in the state given.
 * @param {import("playwright-core").Page} page
 * @param {{ src: string, on: boolean }} state
 */
async function waitBackground(page, state) {
  for (let i = 0; i < 100; i++) {
    const seen = await background(page);
    if (seen.src === state.src && seen.on === state.on) return seen;
    await page.waitForTimeout(100);
  }
  const seen = await background(page);
  assert.deepEqual({ src: seen.src, on: seen.on }, state);
  return seen;
}

/** The rows' numbers, descriptions and prices. @param {Awaited<ReturnType<typeof openGame>>} game */
const rowTexts = async (game) => (await game.rows()).map((r) => `${r.n} ${r.d} ${r.p}`);

test("a video picked for the current rank plays behind the game and survives a restart", async () => {
  const game = await openGame(browser, { record: { bgop: 0.65 } });
  const { page } = game;
  await page.click(".tab[data-view='fonds']");
  const notes = await page.$$eval("#list .note", (all) => all.map((n) => n.textContent));
  assert.deepEqual(notes, [
    "Une vidéo par rang, en boucle et sans son derrière le jeu. Clic = choisir un fichier, clic droit = l'enlever. " +
      "La vidéo est gardée dans le jeu, donc ça marche aussi dans la version .exe. " +
      "Sinon le jeu lit fonds/<numéro>.mp4 posé à côté de lui.",
    "Rang affiché en ce moment : PNJ (numéro 0) · opacité du fond : 65 %",
  ]);
  const rows = await game.rows();
  assert.equal(rows.length, 13);
  assert.deepEqual(
    [rows[0].n, rows[0].t, rows[0].d, rows[0].p],
    ["00", "PNJ", "aucune vidéo", "CHOISIR"],
  );
  assert.equal(rows[12].n, "12");
  // No video beside the page: black.
  assert.deepEqual(await background(page), { src: "fonds/0.mp4", on: false, playing: false });

  await pick(game, 0, clipPath);
  await page.waitForFunction(
    () => document.querySelector("#list .row .p")?.textContent === "REMPLACER",
  );
  assert.deepEqual(await game.toasts(), ["FOND POSÉ|PNJ"]);
  assert.deepEqual((await rowTexts(game))[0], "00 0 Mo REMPLACER");
  const shown = await waitBackground(page, { src: "kept", on: true });
  assert.equal(shown.playing, true);
  assert.equal(
    await page.$eval("#bg", (v) => getComputedStyle(v).getPropertyValue("--bgop")),
    "0.65",
  );

  await game.run(600);
  assert.equal(
    await page.evaluate(() => JSON.parse(localStorage.getItem("olvaneSave") ?? "{}").fondPose),
    true,
  );
  await page.reload();
  await page.waitForLoadState("load");
  assert.equal((await waitBackground(page, { src: "kept", on: true })).playing, true);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("another rank's video waits; sizes in Mo; right-click falls back to black; reset keeps them", async () => {
  const game = await openGame(browser);
  const { page } = game;
  await page.click(".tab[data-view='fonds']");
  await pick(game, 0, clipPath);
  await waitBackground(page, { src: "kept", on: true });
  const before = await page.$eval("#bg", (v) => v.getAttribute("src"));

  const bytes = (/** @type {number} */ n) => Buffer.alloc(n, 1);
  await pick(game, 3, clipPath);
  await pick(game, 5, { name: "petit.mp4", mimeType: "video/mp4", buffer: bytes(300 * 1024) });
  await pick(game, 6, { name: "moyen.mp4", mimeType: "video/mp4", buffer: bytes(1.6 * 2 ** 20) });
  await page.waitForFunction(
    () => document.querySelectorAll("#list .row .p")[6]?.textContent === "REMPLACER",
  );
  const texts = await rowTexts(game);
  assert.deepEqual(
    [texts[3], texts[5], texts[6], texts[7]],
    ["03 0 Mo REMPLACER", "05 0 Mo REMPLACER", "06 2 Mo REMPLACER", "07 aucune vidéo CHOISIR"],
  );
  assert.equal(
    await page.$eval("#bg", (v) => v.getAttribute("src")),
    before,
    "rank 3 is not reached yet",
  );

  await page.click("#list .row >> nth=0", { button: "right" });
  await page.waitForFunction(
    () => document.querySelector("#list .row .p")?.textContent === "CHOISIR",
  );
  await waitBackground(page, { src: "fonds/0.mp4", on: false });

  // A confirmed reset keeps every kept video.
  page.on("dialog", (dialog) => void dialog.accept());
  await page.click("#gear");
  await Promise.all([page.waitForEvent("load"), page.click("#reset")]);
  await page.click(".tab[data-view='fonds']");
  await page.waitForFunction(
    () => document.querySelectorAll("#list .row .p")[6]?.textContent === "REMPLACER",
  );
  assert.deepEqual((await rowTexts(game)).slice(3, 7), [
    "03 0 Mo REMPLACER",
    "04 aucune vidéo CHOISIR",
    "05 0 Mo REMPLACER",
    "06 2 Mo REMPLACER",
  ]);
  await game.context.close();
});

test("a failing database loses the pick silently, yet the notice shows and fondPose is set", async () => {
  const game = await openGame(browser, {
    init: (page) =>
      page.addInitScript(() => Object.defineProperty(window, "indexedDB", { value: undefined })),
  });
  const { page } = game;
  await page.click(".tab[data-view='fonds']");
  await pick(game, 0, clipPath);
  await page.waitForFunction(() => document.querySelectorAll("#toasts .toast").length === 1);
  assert.deepEqual(await game.toasts(), ["FOND POSÉ|PNJ"]);
  assert.deepEqual((await rowTexts(game))[0], "00 aucune vidéo CHOISIR");
  await game.run(600);
  assert.equal(
    await page.evaluate(() => JSON.parse(localStorage.getItem("olvaneSave") ?? "{}").fondPose),
    true,
  );
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("after a rebirth the old rank's video stays behind the game", async () => {
  const game = await openGame(browser, { record: { olvane: 4e12, total: 4e12 } });
  const { page } = game;
  await game.run(100);
  const rank = await page.evaluate(() => document.getElementById("rank")?.textContent);
  await page.click(".tab[data-view='fonds']");
  const current = await page.$$eval(
    "#list .row .t",
    (all, name) => all.findIndex((t) => t.textContent === name),
    rank,
  );
  assert.ok(current > 0);
  await pick(game, current, clipPath);
  await waitBackground(page, { src: "kept", on: true });
  page.on("dialog", (dialog) => void dialog.accept());
  await page.click(".tab[data-view='re']");
  await page.click("#list .row");
  await game.run(600);
  assert.equal(await page.evaluate(() => document.getElementById("rank")?.textContent), "PNJ");
  assert.deepEqual((await background(page)).src, "kept");
  assert.equal((await background(page)).on, true);
  await game.context.close();
});

// The settings panel and the strip's own controls, as a player uses them with the
// pointer and the keyboard: open and close, every setting, the reset, the panel
// toggle, full screen, and the news line under the left column.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/** @param {import("playwright-core").Page} page */
const panelOpen = (page) => page.$eval("#params", (p) => p.classList.contains("on"));

test("RÉGLAGES opens the panel; FERMER, the dark surround and Escape close it", async () => {
  const game = await openGame(browser, { record: { tuto: true } });
  const { page } = game;
  assert.equal(await panelOpen(page), false);
  await page.click("#gear");
  assert.equal(await panelOpen(page), true);
  assert.deepEqual(
    await page.$$eval("#params .prow", (rows) =>
      rows.map((r) => /** @type {HTMLElement} */ (r).innerText.replace(/\s+/g, " ").trim()),
    ),
    [
      "Bruitages du jeu clics, achats, trophées son",
      "Son de la vidéo de fond coupé par défaut musique coupée",
      "Opacité du fond 0 % à 100 % fond 50%",
      "Revoir le tutoriel 5 étapes tuto",
      "Effacer la partie olvane, bâtiments, réputation, sucre reset",
      "Sauvegardes copies, site, export et import ouvrir",
      "FERMER",
    ],
  );

  await page.click("#fermeparams");
  assert.equal(await panelOpen(page), false);

  // Inside the box (a heading, a label, a sub-label) nothing closes; outside it does.
  await page.click("#gear");
  for (const inside of ["#params .h", "#params .plabel >> nth=2", "#params .psub >> nth=4"]) {
    await page.click(inside);
    assert.equal(await panelOpen(page), true, inside);
  }
  await page.mouse.click(20, 420);
  assert.equal(await panelOpen(page), false);

  // Escape closes it whatever holds the focus, and does nothing while it is closed.
  await page.click("#gear");
  await page.$eval(".tab", (t) => /** @type {HTMLElement} */ (t).focus());
  await page.keyboard.press("Escape");
  assert.equal(await panelOpen(page), false);
  await page.keyboard.press("Escape");
  assert.equal(await panelOpen(page), false);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("the keyboard reaches every panel button, presses it, and shows where it is", async () => {
  const game = await openGame(browser, { record: { tuto: true } });
  const { page } = game;
  await page.focus("#gear");
  await page.keyboard.press("Enter");
  assert.equal(await panelOpen(page), true);
  /** @type {string[]} */
  const path = [];
  for (let i = 0; i < 7; i++) {
    path.push(await page.evaluate(() => document.activeElement?.id ?? ""));
    await page.keyboard.press("Tab");
  }
  assert.deepEqual(path, ["mute", "bgson", "bgop", "revoir", "reset", "savouvre", "fermeparams"]);
  // The focus mark is the theme's lime; the same button without focus has none.
  await page.focus("#bgop");
  await page.keyboard.press("Space");
  assert.equal(await game.text("#bgop"), "fond 65%");
  const mark = await page.$eval("#bgop", (b) => getComputedStyle(b).outline);
  assert.match(mark, /rgb\(198, 242, 78\) solid 1px/);
  assert.match(await page.$eval("#mute", (b) => getComputedStyle(b).outlineStyle), /none/);
  await page.focus("#fermeparams");
  await page.keyboard.press("Enter");
  assert.equal(await panelOpen(page), false);
  await game.context.close();
});

test("sounds, video sound and opacity: texts, notes, and what a reload brings back", async () => {
  const game = await openGame(browser, { record: { tuto: true }, audio: true });
  const { page } = game;
  await page.click("#gear");
  const notes = () =>
    page.evaluate(() =>
      /** @type {any} */ (window).__notes.splice(0).map((/** @type {any} */ n) => n.freq),
    );

  await page.click("#mute");
  assert.equal(await game.text("#mute"), "son coupé");
  assert.deepEqual(await notes(), [], "switching sounds off is silent");
  await page.click("#mute");
  assert.equal(await game.text("#mute"), "son");
  assert.deepEqual(await notes(), [660]);

  await page.click("#bgson");
  assert.equal(await game.text("#bgson"), "musique");
  assert.deepEqual(
    await page.$eval("#bg", (v) => [
      /** @type {HTMLVideoElement} */ (v).muted,
      /** @type {HTMLVideoElement} */ (v).volume,
    ]),
    [false, 0.6],
  );
  await page.click("#bgson");
  assert.equal(await game.text("#bgson"), "musique coupée");
  assert.deepEqual(await notes(), [740, 330]);
  assert.equal(await page.$eval("#bg", (v) => /** @type {HTMLVideoElement} */ (v).muted), true);

  /** @type {string[]} */
  const steps = [];
  for (let i = 0; i < 4; i++) {
    await page.click("#bgop");
    steps.push(/** @type {string} */ (await game.text("#bgop")));
  }
  assert.deepEqual(steps, ["fond 65%", "fond 80%", "fond 95%", "fond 15%"]);
  assert.equal(
    await page.evaluate(() =>
      getComputedStyle(document.documentElement).getPropertyValue("--bgop"),
    ),
    "0.15",
  );

  // Saved by the half-second step; 15 % comes back as 30 % after a restart.
  await page.click("#mute");
  await page.click("#bgson");
  await game.run(600);
  await page.reload();
  await page.waitForLoadState("load");
  assert.equal(await game.text("#bgop"), "fond 30%");
  assert.equal(await game.text("#mute"), "son coupé");
  assert.equal(await game.text("#bgson"), "musique");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("reset: declined changes nothing; confirmed erases the game but keeps the sign-in", async () => {
  const game = await openGame(browser, { record: { tuto: true, olvane: 5000, rep: 3 } });
  const { page } = game;
  await page.evaluate(() => {
    localStorage.setItem("olvaneJeton", "jeton");
    localStorage.setItem("olvaneCompte", "nom");
    localStorage.setItem("olvaneHorsLigne", "1");
  });
  /** @type {string[]} */
  const questions = [];
  let answer = false;
  page.on("dialog", (dialog) => {
    questions.push(dialog.message());
    void (answer ? dialog.accept() : dialog.dismiss());
  });
  await page.click("#gear");
  await page.click("#reset");
  await game.run(600);
  assert.deepEqual(questions, ["Tout remettre à zéro, réputation et sucre compris ?"]);
  assert.equal(await panelOpen(page), true);
  const kept = await page.evaluate(() => JSON.parse(localStorage.getItem("olvaneSave") ?? "{}"));
  assert.equal(kept.rep, 3);

  answer = true;
  await Promise.all([page.waitForEvent("load"), page.click("#reset")]);
  await game.run(600);
  const after = await page.evaluate(() => ({
    save: JSON.parse(localStorage.getItem("olvaneSave") ?? "{}"),
    keys: ["olvaneJeton", "olvaneCompte", "olvaneHorsLigne"].map((k) => localStorage.getItem(k)),
  }));
  assert.equal(after.save.rep, 0);
  assert.equal(after.save.tuto, false);
  assert.deepEqual(after.keys, ["jeton", "nom", "1"]);
  await game.context.close();
});

test("the panel toggle hides the right column and puts the underline back under its tab", async () => {
  const game = await openGame(browser, { record: { tuto: true }, audio: true });
  const { page } = game;
  await game.tab("bat");
  await page.evaluate(() => /** @type {any} */ (window).__notes.splice(0));
  await page.click("#panneau");
  assert.equal(await game.text("#panneau"), "AFFICHER LE PANNEAU");
  assert.equal(await page.$eval("#app", (a) => a.classList.contains("solo")), true);
  await page.setViewportSize({ width: 1100, height: 760 });
  await page.click("#panneau");
  assert.equal(await game.text("#panneau"), "MASQUER LE PANNEAU");
  const [line, tab] = await page.evaluate(() => {
    const box = (/** @type {string} */ s) =>
      /** @type {Element} */ (document.querySelector(s)).getBoundingClientRect();
    const t = box('.tab[data-view="bat"]');
    const l = box("#tabline");
    return [
      [Math.round(l.left), Math.round(l.width), Math.round(l.bottom)],
      [Math.round(t.left), Math.round(t.width), Math.round(t.bottom)],
    ];
  });
  assert.deepEqual(line, tab);
  assert.deepEqual(
    await page.evaluate(() =>
      /** @type {any} */ (window).__notes.splice(0).map((/** @type {any} */ n) => n.freq),
    ),
    [330, 560],
  );

  // A hidden panel is saved and comes back hidden.
  await page.click("#panneau");
  await game.run(600);
  await page.reload();
  await page.waitForLoadState("load");
  assert.equal(await page.$eval("#app", (a) => a.classList.contains("solo")), true);
  assert.equal(await game.text("#panneau"), "AFFICHER LE PANNEAU");
  await game.context.close();
});

test("PLEIN ÉCRAN and F11 switch full screen; a browser shows no window buttons", async () => {
  const game = await openGame(browser, { record: { tuto: true } });
  const { page } = game;
  const full = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.click("#plein");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.click("#plein");
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal(await full(), false);
  assert.equal(await page.$eval("#wctl", (w) => getComputedStyle(w).display), "none");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("the news line: a headline at start, then a new one every 9 s through a 0.5 s fade", async () => {
  const game = await openGame(browser, { record: { tuto: true }, random: 0 });
  const { page } = game;
  const line = async () => ({
    text: await game.text("#actus"),
    fading: await page.$eval("#actus", (a) => a.classList.contains("fade")),
  });
  assert.deepEqual(await line(), {
    text: "actu · des témoins affirment t'avoir vu marcher au ralenti sans raison",
    fading: false,
  });
  assert.equal(
    await page.$eval("#actus .pre", (p) => getComputedStyle(p).color),
    "rgb(198, 242, 78)",
  );
  await page.evaluate(() => void Object.assign(window, { __r: 0.999 }));
  await game.run(8900);
  assert.equal((await line()).fading, false);
  await game.run(200);
  assert.deepEqual(await line(), {
    text: "actu · des témoins affirment t'avoir vu marcher au ralenti sans raison",
    fading: true,
  });
  await game.run(500);
  assert.deepEqual(await line(), {
    text: "actu · le conseil municipal n'ose plus prononcer ton pseudo",
    fading: false,
  });
  await page.evaluate(() => void Object.assign(window, { __r: 0.5 }));
  await game.run(9000);
  assert.equal(
    await game.text("#actus"),
    "actu · le phonk que tu écoutes a été réédité à cause de toi",
  );
  await game.context.close();
});

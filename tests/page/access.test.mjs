// What a screen reader finds in the page: the controls' roles and French names in
// the browser's accessibility tree, and the news said once through the one polite
// live region, which the running counter never feeds.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/**
 * The lines of the accessibility snapshot of `selector`, trimmed of their indent.
 * @param {import("playwright-core").Page} page
 * @param {string} selector
 */
const tree = async (page, selector) =>
  (await page.locator(selector).ariaSnapshot()).split("\n").map((line) => line.trim());

test("the card, the counter, the tabs, a row and the settings carry roles and French names", async () => {
  const game = await openGame(browser, { record: { olvane: 100 } });
  const { page } = game;
  await game.run(600);
  const main = await tree(page, "main");
  for (const line of [
    '- group "Ton olvane": "100"',
    '- button "Carte olvane": olvane',
    '- tablist "Vues du jeu":',
    '- tab "AMÉL." [selected]',
    '- tab "TROPH. 0/92"',
    '- tabpanel "AMÉL.":',
    '- button "×1" [pressed]',
    '- button "01 Regard froid 0/sec · ×2 à 10 15"',
    '- button "04 Phonk en fond 0/sec · ×2 à 10 12 k" [disabled]',
  ]) {
    assert.ok(main.includes(line), `${line}\n${main.join("\n")}`);
  }
  assert.equal(main.filter((line) => line.startsWith("- tab ")).length, 10);

  await page.click("#gear");
  const settings = await tree(page, "#params");
  for (const line of [
    '- dialog "RÉGLAGES":',
    '- button "Bruitages du jeu son": son',
    '- button "Opacité du fond fond 50%": fond 50%',
    '- button "Effacer la partie reset": reset',
    '- button "FERMER"',
  ]) {
    assert.ok(settings.includes(line), `${line}\n${settings.join("\n")}`);
  }
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a trophy and a duel's result are said once through the one polite live region", async () => {
  const game = await openGame(browser, { record: { olvane: 20000 }, random: 0.5 });
  const { page } = game;
  // Every line the region gets, as a screen reader hears it added.
  await page.evaluate(() => {
    const said = /** @type {string[]} */ ([]);
    Object.assign(window, { said });
    new MutationObserver((changes) => {
      for (const change of changes)
        for (const node of change.addedNodes) said.push(node.textContent ?? "");
    }).observe(/** @type {Node} */ (document.getElementById("annonces")), {
      childList: true,
      subtree: true,
      characterData: true,
    });
  });
  const said = () => page.evaluate(() => /** @type {any} */ (window).said);
  // The only live region of the page.
  assert.deepEqual(
    await page.$$eval(
      '[aria-live]:not([aria-live="off"]), [role="log"], [role="status"], [role="alert"], [role="timer"], [role="marquee"], output',
      (all) => all.map((node) => `${node.id} ${node.getAttribute("aria-live")}`),
    ),
    ["annonces polite"],
  );

  await game.press("#card");
  await game.run(520);
  assert.deepEqual(await game.toasts(), ["TROPHÉE 01|PREMIER REGARD"]);
  // The counter runs for a few seconds more and says nothing.
  await game.run(3000);
  assert.deepEqual(await said(), ["TROPHÉE 01 : PREMIER REGARD"]);
  assert.deepEqual(await tree(page, "#annonces"), [
    "- log:",
    '- paragraph: "TROPHÉE 01 : PREMIER REGARD"',
  ]);

  await game.tab("bat");
  await page.click("#list .row");
  await game.run(6100);
  await game.run(2100);
  assert.deepEqual((await said()).slice(1), [
    "PERDU · - 10 k",
    "TROPHÉE 23 : OH BAH CEST PAS UNE DEVIANCE",
  ]);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

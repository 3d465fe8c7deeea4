// The saves box in Chromium: export and import between two machines, the texts an
// import refuses, a copy kept while playing and taken back after a reset, the
// clipboard and the keyboard.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";
import { everythingOwned } from "../../game/testing.js";
import { ALTERED, CUT_OFF, NEWER, NOT_A_SAVE } from "../../game/transfer.js";
import { COPIED } from "../../ui/saves/panel.js";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/** A late game, saved just now so that no offline gain is paid on its load. */
const lateGame = { ...everythingOwned(), at: undefined };

/** @param {import("playwright-core").Page} page */
const record = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("olvaneSave") ?? "{}"));

/** @param {import("playwright-core").Page} page */
async function openSaves(page) {
  await page.click("#gear");
  await page.click("#savouvre");
}

/** The two columns shown before a game is loaded, as lists of "name value". @param {import("playwright-core").Page} page */
const columns = (page) =>
  page.$$eval("#savcomp .partie", (all) =>
    all.map((c) =>
      [...c.querySelectorAll("dt")].map(
        (dt) => `${dt.textContent} ${dt.nextElementSibling?.textContent}`,
      ),
    ),
  );

/** @param {import("playwright-core").Page} page */
async function exported(page) {
  await openSaves(page);
  await page.click("#savexporte");
  await page.waitForFunction(
    () => /** @type {HTMLTextAreaElement} */ (document.getElementById("savexport")).value !== "",
  );
  return page.inputValue("#savexport");
}

test("a game exported on one machine loads on another, shown beside the game it replaces", async () => {
  const from = await openGame(browser, { record: lateGame });
  const text = await exported(from.page);
  assert.match(text, /^OLVANE1_\w+_FIN$/);
  assert.ok(text.length <= 2048, `${text.length} characters`);
  const selected = await from.page.evaluate(() => {
    const box = /** @type {HTMLTextAreaElement} */ (document.getElementById("savexport"));
    return box.selectionEnd - box.selectionStart === box.value.length;
  });
  assert.ok(selected, "the whole text is selected, ready to copy");
  await from.context.close();

  const to = await openGame(browser, { record: { olvane: 12, total: 40, tuto: true } });
  const { page } = to;
  await openSaves(page);
  await page.fill("#savimport", `\n${text}\n`);
  await page.click("#savlit");
  // Reading the text is asynchronous (it inflates the record): the two games show once it is read.
  await page.waitForSelector("#savcharge");
  const [here, there] = await columns(page);
  assert.equal(here[1], "Olvane gagnée en tout 40");
  assert.equal(there[1], "Olvane gagnée en tout 1.33e64");
  assert.equal(there[4], "Trophées 92");
  assert.equal((await record(page)).olvane, 12, "nothing changed before the choice");
  await page.click("#savannule");
  assert.deepEqual(await columns(page), []);
  assert.equal((await record(page)).olvane, 12);

  await page.click("#savlit");
  await Promise.all([page.waitForEvent("load"), page.click("#savcharge")]);
  await to.run(600);
  const loaded = await record(page);
  for (const field of ["olvane", "total", "ever", "rep", "lives", "owned", "boosts", "won", "skin"])
    assert.deepEqual(loaded[field], lateGame[/** @type {keyof typeof lateGame} */ (field)], field);
  const copies = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("olvaneCopies") ?? "[]"),
  );
  assert.equal(copies[0].why, "avant un import");
  assert.equal(JSON.parse(copies[0].record).olvane, 12, "the replaced game is kept");
  assert.deepEqual(to.errors, []);
  await to.context.close();
});

test("an import refuses what is not a whole save of this game, and says why", async () => {
  const game = await openGame(browser, { record: lateGame });
  const { page } = game;
  const text = await exported(page);
  const at = "OLVANE1_".length + 30;
  /** @type {[string, string][]} */
  const cases = [
    ["", NOT_A_SAVE],
    ["Voici ma partie !", NOT_A_SAVE],
    [JSON.stringify(lateGame), NOT_A_SAVE],
    [text.slice(0, text.length - 40), CUT_OFF],
    [text.slice(0, at) + (text[at] === "x" ? "y" : "x") + text.slice(at + 1), ALTERED],
    [text.replace("OLVANE1_", "OLVANE9_"), NEWER],
  ];
  for (const [pasted, said] of cases) {
    await page.fill("#savimport", pasted);
    await page.click("#savlit");
    await page.waitForFunction((s) => document.getElementById("savmsg")?.textContent === s, said);
    assert.deepEqual(await columns(page), [], pasted.slice(0, 20));
  }
  const said = await page.$$eval("#annonces p", (all) => all.map((p) => p.textContent));
  assert.ok(said.includes(NEWER), "the refusal is said through the live region");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a copy kept while playing survives a reset and comes back whole", async () => {
  const game = await openGame(browser, { record: { ...lateGame, olvane: 1000, rep: 7 } });
  const { page } = game;
  await game.run(1000);
  page.on("dialog", (dialog) => void dialog.accept());
  await page.click("#gear");
  await Promise.all([page.waitForEvent("load"), page.click("#reset")]);
  await game.run(600);
  assert.equal((await record(page)).rep, 0);

  await openSaves(page);
  const rows = await page.$$eval("#savcopies .prow", (all) => all.map((r) => r.textContent));
  assert.ok(rows.length >= 1);
  assert.match(rows[0] ?? "", /copie automatique.*1\.33e64 olvane · 92 trophées/);
  await page.click("#savcopies .prow button");
  const [here, there] = await columns(page);
  assert.equal(here[2], "Réputation 0");
  assert.equal(there[2], "Réputation 7");
  await Promise.all([page.waitForEvent("load"), page.click("#savcharge")]);
  await game.run(600);
  const back = await record(page);
  assert.deepEqual([back.rep, back.lives, back.owned], [7, lateGame.lives, lateGame.owned]);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("the box holds the keyboard, copies to the clipboard, and Escape closes it before the settings", async () => {
  const game = await openGame(browser, { record: lateGame });
  const { page } = game;
  await game.context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const text = await exported(page);
  await page.click("#savcopie");
  await page.waitForFunction((s) => document.getElementById("savmsg")?.textContent === s, COPIED);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);

  /** @type {string[]} */
  const stops = [];
  await page.focus("#savexporte");
  for (let i = 0; i < 12; i++) {
    await page.keyboard.press("Tab");
    stops.push(await page.evaluate(() => document.activeElement?.closest(".overlay")?.id ?? ""));
  }
  assert.deepEqual(new Set(stops), new Set(["sauvegardes"]), "Tab goes round inside the box");
  assert.equal(await page.getAttribute("#sauvegardes .box", "aria-labelledby"), "savh");

  await page.keyboard.press("Escape");
  assert.equal(await page.getAttribute("#sauvegardes", "class"), "overlay");
  assert.equal(await page.getAttribute("#params", "class"), "overlay on");
  assert.equal(await page.evaluate(() => document.activeElement?.id), "savouvre");
  await page.keyboard.press("Escape");
  assert.equal(await page.getAttribute("#params", "class"), "overlay");
  await game.context.close();
});

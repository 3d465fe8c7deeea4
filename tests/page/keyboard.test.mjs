// The game as a player without a pointer meets it: a first game by Tab, Space, Enter,
// the arrows and Escape alone, the boxes that keep the keyboard while they show, and
// where the focus shows.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame, T0 } from "./game.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/** @typedef {import("playwright-core").Page} Page */

/**
 * What holds the focus: its id, else a row's title, else its text; "body" when
 * nothing does.
 * @param {Page} page
 */
const focused = (page) =>
  page.evaluate(() => {
    const node = document.activeElement;
    if (!node || node === document.body) return "body";
    return node.id || (node.querySelector(".t") ?? node).textContent?.trim();
  });

/**
 * Presses `key` until `stop` holds the focus, and yields every stop on the way.
 * @param {Page} page
 * @param {string} key
 * @param {string} stop
 */
async function tabTo(page, key, stop) {
  const path = [];
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press(key);
    path.push(await focused(page));
    if (path.at(-1) === stop) return path;
  }
  throw new Error(`${stop} never took the focus: ${path.join(", ")}`);
}

/** @param {Page} page */
const saved = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("olvaneSave") ?? "{}"));

test("a first game by keyboard alone: the tour, the card, a purchase, a boost, a duel won and the settings", async () => {
  const game = await openGame(browser, {
    record: { olvane: 12000 },
    firstStart: true,
    askAccount: true,
    random: 0.5,
  });
  const { page } = game;
  await game.run(900);
  assert.equal(await focused(page), "cnxid", "the sign-in form opens with the focus in it");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(page), "cnxskip");
  await page.keyboard.press("Enter");
  assert.ok(await page.isHidden("#cnx"));

  // From the top left: the strip, then the card.
  assert.deepEqual(await tabTo(page, "Tab", "card"), ["panneau", "gear", "plein", "card"]);
  const box = await page.$eval("#card", (card) => {
    const r = card.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.keyboard.down("Space");
  assert.ok(await page.$eval("#card", (card) => card.classList.contains("hit")));
  // The press shows at the card's centre, as a pointer's shows where it went down.
  const pop = await page.$eval(".pop", (node) => ({
    x: parseFloat(/** @type {HTMLElement} */ (node).style.left),
    y: parseFloat(/** @type {HTMLElement} */ (node).style.top) + 18,
  }));
  assert.ok(Math.abs(pop.x - box.x) < 1 && Math.abs(pop.y - box.y) < 1, JSON.stringify(pop));
  // Held down, the key repeats: those repeats are not presses.
  await page.keyboard.down("Space");
  await page.keyboard.down("Space");
  await page.keyboard.up("Space");
  assert.ok(!(await page.$eval("#card", (card) => card.classList.contains("hit"))));
  for (const key of ["Space", "Enter", "Space", "Enter"]) await page.keyboard.press(key);
  await game.run(600);
  assert.equal(await game.text("#tsuivant"), "SUIVANT", "the tour counted five presses");

  // The tour's card reads right after what it lights.
  await page.keyboard.press("Tab");
  assert.equal(await focused(page), "tsuivant");
  await page.keyboard.press("Enter");
  assert.equal(await game.text("#ttitre"), "Tes compteurs");
  await page.keyboard.press("Enter");
  assert.equal(await game.text("#ttitre"), "Achète ta première amélioration");
  await tabTo(page, "Shift+Tab", "Regard froid");
  await page.keyboard.press("Enter");
  await game.run(600);
  assert.equal((await game.rows())[0].t, "Regard froid1");
  const path = await tabTo(page, "Tab", "tsuivant");
  const lastRow = (await game.rows()).filter((row) => !row.off).at(-1)?.t;
  assert.equal(path.at(-2), lastRow, "from the list's last stop into the tour's card");
  await page.keyboard.press("Enter");
  assert.equal(await game.text("#ttitre"), "Les onglets");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  assert.equal(await page.$eval("#tuto", (card) => card.classList.contains("on")), false);

  // The arrows go along the tabs; a bought boost leaves its list, and the focus its tab.
  await tabTo(page, "Tab", "tab-up");
  await page.keyboard.press("ArrowRight");
  assert.equal(await focused(page), "tab-boost");
  assert.equal(await page.getAttribute("#tab-boost", "aria-selected"), "true");
  assert.deepEqual(await tabTo(page, "Tab", "Regard froid renforcé"), [
    ...["sucre", "shop", "bat", "tr", "fonds", "clt", "stats", "re"].map((view) => `tab-${view}`),
    "Regard froid renforcé",
  ]);
  await page.keyboard.press("Enter");
  assert.ok((await game.toasts()).includes("BOOST ACHETÉ|Regard froid renforcé"));
  assert.equal(await focused(page), "tab-boost");

  // A duel started, pressed and won by the keyboard; the focus comes back to its row.
  for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowRight");
  assert.equal(await focused(page), "tab-bat");
  await tabTo(page, "Tab", "Random PNJ");
  await page.keyboard.press("Enter");
  assert.equal(await focused(page), "mash");
  await page.keyboard.press("Tab");
  assert.equal(await focused(page), "mash", "Tab stays in the duel");
  for (let i = 0; i < 20; i++) await page.keyboard.press(i % 2 ? "Enter" : "Space");
  await page.keyboard.down("Space");
  await page.keyboard.down("Space");
  await page.keyboard.up("Space");
  await game.run(50);
  assert.equal(await game.text("#dme"), "21");
  await game.run(6100);
  assert.equal(await game.text("#dres"), "GAGNÉ · + 20 k");
  await game.run(2100);
  assert.ok(await page.isHidden("#duel"));
  assert.equal(await focused(page), "Random PNJ");

  // The settings by Enter, closed by Escape, and the focus back on their button.
  await tabTo(page, "Shift+Tab", "gear");
  await page.keyboard.press("Enter");
  assert.equal(await focused(page), "mute");
  await page.keyboard.press("Escape");
  assert.ok(await page.isHidden("#params"));
  assert.equal(await focused(page), "gear");

  const record = await saved(page);
  assert.deepEqual(
    [record.clicks, record.bought, record.boosts, record.wins, record.tuto],
    [5, 1, { "regard-1": true }, 1, true],
  );
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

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
 * What holds the focus: its id or name, else a row's title, else its text; "body"
 * when nothing does.
 * @param {Page} page
 */
const focused = (page) =>
  page.evaluate(() => {
    const node = document.activeElement;
    if (!node || node === document.body) return "body";
    const name = node.id || node.getAttribute("aria-label");
    return name || (node.querySelector(".t") ?? node).textContent?.trim();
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
  await game.run(16);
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
  await game.run(16);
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
    // The list itself, which the keyboard scrolls even when no row takes the focus.
    "list",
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

/**
 * Presses `key` `count` times and yields where the focus went each time.
 * @param {Page} page
 * @param {string} key
 * @param {number} count
 */
async function walk(page, key, count) {
  const path = [];
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    path.push(await focused(page));
  }
  return path;
}

/**
 * Each box that holds the keyboard: how it opens, its stops from the first one on,
 * what closes it, and where the focus lands then (where it was before it opened).
 * @type {{ name: string, options: import("./game.mjs").GameOptions,
 *   open: (page: Page) => Promise<unknown>, stops: string[],
 *   close: (page: Page) => Promise<unknown>, back: string }[]}
 */
const BOXES = [
  {
    name: "the sign-in form, opened from the leaderboard",
    options: {},
    open: async (page) => {
      await page.focus('.tab[data-view="clt"]');
      await page.keyboard.press("Enter");
      await tabTo(page, "Tab", "Se connecter à Olvane Local");
      await page.keyboard.press("Enter");
    },
    stops: ["cnxid", "cnxmdp", "cnxok", "cnxskip"],
    // It has no Escape: only a sign-in or "jouer sans compte" closes it.
    close: async (page) => {
      await page.keyboard.press("Escape");
      assert.equal(await focused(page), "cnxid");
      await tabTo(page, "Shift+Tab", "cnxskip");
      await page.keyboard.press("Enter");
    },
    back: "Se connecter à Olvane Local",
  },
  {
    name: "the offline popup at start",
    options: { record: { owned: { regard: 50 }, at: T0 - 30 * 60 * 1000 } },
    open: async () => {},
    stops: ["mok"],
    close: (page) => page.keyboard.press("Enter"),
    back: "body",
  },
  {
    name: "the settings panel, with the reset's question answered no",
    options: {},
    open: async (page) => {
      await page.focus("#gear");
      await page.keyboard.press("Enter");
    },
    stops: ["mute", "bgson", "bgop", "revoir", "reset", "savouvre", "fermeparams"],
    close: async (page) => {
      // The reset asks in the system's own dialog, which holds the keyboard itself;
      // once answered, the focus is still on the reset.
      page.once("dialog", (dialog) => void dialog.dismiss());
      await tabTo(page, "Tab", "reset");
      await page.keyboard.press("Enter");
      assert.equal(await focused(page), "reset");
      assert.ok(await page.isVisible("#params"));
      await page.keyboard.press("Escape");
    },
    back: "gear",
  },
];

for (const box of BOXES) {
  test(`Tab and Shift+Tab stay in ${box.name}, and the focus goes back when it closes`, async () => {
    const game = await openGame(browser, box.options);
    const { page } = game;
    await box.open(page);
    const round = [...box.stops.slice(1), ...box.stops, box.stops[0]];
    assert.equal(await focused(page), box.stops[0]);
    assert.deepEqual(await walk(page, "Tab", round.length), round);
    const back = [...box.stops].reverse();
    assert.deepEqual(await walk(page, "Shift+Tab", back.length), back);
    await box.close(page);
    assert.equal(await focused(page), box.back);
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });
}

test("every control shows a focus mark in the theme's colours from the keyboard, none from the pointer", async () => {
  const game = await openGame(browser, {
    record: { olvane: 100, owned: { regard: 50 }, at: T0 - 30 * 60 * 1000 },
  });
  const { page } = game;
  /** @param {string} selector @param {boolean} [focus] */
  const mark = (selector, focus = true) =>
    page.$eval(
      selector,
      (node, focus) => {
        if (focus) /** @type {HTMLElement} */ (node).focus();
        // Transitions end at once; the card's endless bobbing stays.
        for (const running of node.getAnimations()) {
          if (running instanceof CSSTransition) running.finish();
        }
        const style = getComputedStyle(node);
        return `${style.outlineStyle} ${style.outlineColor}`;
      },
      focus,
    );
  const lime = "solid rgb(198, 242, 78)";
  // The popup the game opens at start holds the focus without a mark, until a key.
  assert.equal(await focused(page), "mok");
  assert.match(await mark("#mok", false), /^none /);
  await page.keyboard.press("Tab");
  assert.equal(await mark("#mok", false), lime);
  await page.keyboard.press("Enter");
  for (const selector of [
    "#card",
    "#gear",
    "#tab-up",
    ".bulkb",
    ".bulkb >> nth=1",
    "#list .row",
    "#golden",
  ]) {
    if (selector === "#golden") await page.$eval(selector, (coin) => coin.classList.add("on"));
    assert.equal(await mark(selector), lime, selector);
  }
  await page.focus("#gear");
  await page.keyboard.press("Enter");
  assert.equal(await mark("#bgop"), lime);
  assert.equal(await mark("#reset"), "solid rgb(255, 79, 216)");
  await page.keyboard.press("Escape");
  // A pointer's press on a row buys and leaves no mark.
  await page.click("#list .row");
  assert.match(await page.$eval("#list .row", (row) => getComputedStyle(row).outlineStyle), /none/);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a Midas coin and a parasite are reached by Tab after the list and pressed by key", async () => {
  // Every draw is 0.5: the coin comes at 120 s, the parasite at 135 s.
  const game = await openGame(browser, { record: { owned: { regard: 10 } }, random: 0.5 });
  const { page } = game;
  const lastRow = async () => {
    const title = (await game.rows()).filter((row) => !row.off).at(-1)?.t ?? "";
    await page.focus(`#list .row:has-text("${title}")`);
  };
  await game.run(121_000);
  await lastRow();
  await page.keyboard.press("Tab");
  assert.equal(await focused(page), "golden");
  await page.keyboard.press("Enter");
  assert.ok(await page.isHidden("#golden"));
  assert.deepEqual(await game.toasts(), ["PIÈCE DE MIDAS|RUÉE ×25"]);

  await game.run(16_000);
  await lastRow();
  await page.keyboard.press("Tab");
  assert.equal(await focused(page), "Parasite");
  await page.keyboard.press("Space");
  assert.equal(await page.locator(".para").count(), 0);
  assert.ok(!(await page.$eval("#card", (card) => card.classList.contains("ronge"))));
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a duel lost with the last stake gives the focus to the stop before its row, which the loss disabled", async () => {
  const game = await openGame(browser, { record: { olvane: 10000 } });
  const { page } = game;
  await page.focus("#tab-bat");
  await page.keyboard.press("Enter");
  await tabTo(page, "Tab", "Random PNJ");
  await page.keyboard.press("Enter");
  assert.equal(await focused(page), "mash");
  await game.run(6100);
  await game.run(2100);
  assert.ok(await page.isHidden("#duel"));
  assert.equal((await game.rows())[0].off, true);
  assert.equal(await focused(page), "list");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

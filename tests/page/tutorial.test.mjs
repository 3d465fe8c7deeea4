// The guided tour as a new player meets it: it opens by itself, waits for clicks and
// a purchase made through the darkened screen, moves beside its targets, and can be
// skipped or replayed from the settings.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/** What the tour shows. @param {import("playwright-core").Page} page */
const card = (page) =>
  page.evaluate(() => {
    const text = (/** @type {string} */ id) => document.getElementById(id)?.textContent;
    const main = /** @type {HTMLButtonElement} */ (document.getElementById("tsuivant"));
    const fill = /** @type {HTMLElement} */ (document.getElementById("tutofill"));
    return {
      on: Boolean(document.getElementById("tuto")?.classList.contains("on")),
      spot: Boolean(document.getElementById("spot")?.classList.contains("on")),
      num: text("tnum"),
      titre: text("ttitre"),
      button: main.disabled ? `(${main.textContent})` : main.textContent,
      fill: fill.style.width,
    };
  });

/**
 * Where the spotlight and the card stand against the target, once their glide ends.
 * @param {import("playwright-core").Page} page
 * @param {string} target
 */
const placed = (page, target) =>
  page.evaluate((id) => {
    const r = /** @type {Element} */ (document.getElementById(id)).getBoundingClientRect();
    const spot = /** @type {HTMLElement} */ (document.getElementById("spot")).style;
    const t = /** @type {HTMLElement} */ (document.getElementById("tuto"));
    const near = (/** @type {string} */ css, /** @type {number} */ px) =>
      Math.abs(parseFloat(css) - px) < 0.5;
    const x = t.style.left;
    return {
      spotOnTarget:
        near(spot.left, r.left - 10) &&
        near(spot.top, r.top - 10) &&
        near(spot.width, r.width + 20) &&
        near(spot.height, r.height + 20),
      side: near(x, r.right + 24)
        ? "right"
        : near(x, r.left - t.offsetWidth - 24)
          ? "left"
          : near(x, Math.max(12, (innerWidth - t.offsetWidth) / 2))
            ? "centre"
            : `x ${x}`,
    };
  }, target);

test("a first start walks the player through the five steps to JOUER", async () => {
  const game = await openGame(browser, { record: { olvane: 100 }, audio: true, firstStart: true });
  const { page } = game;
  await game.run(700);
  assert.equal((await card(page)).on, false);
  await game.run(200);
  assert.deepEqual(await card(page), {
    on: true,
    spot: true,
    num: "ÉTAPE 1 / 5",
    titre: "Clique la carte",
    button: "(5 CLIC(S))",
    fill: "20%",
  });
  assert.deepEqual(await placed(page, "cardwrap"), { spotOnTarget: true, side: "right" });
  // The darkening and the card leave the card itself free to press.
  assert.equal(
    await page.evaluate(() => {
      const r = /** @type {Element} */ (document.getElementById("card")).getBoundingClientRect();
      return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)?.closest("#card")
        ?.id;
    }),
    "card",
  );
  await game.press("#card");
  await game.press("#card");
  assert.equal((await card(page)).button, "(5 CLIC(S))", "the count waits for the refresh");
  await game.run(600);
  assert.equal((await card(page)).button, "(3 CLIC(S))");
  for (let i = 0; i < 3; i++) await game.press("#card");
  await game.run(600);
  assert.equal((await card(page)).button, "SUIVANT");

  await page.click("#tsuivant");
  assert.deepEqual(await card(page), {
    on: true,
    spot: true,
    num: "ÉTAPE 2 / 5",
    titre: "Tes compteurs",
    button: "SUIVANT",
    fill: "40%",
  });
  assert.deepEqual(await placed(page, "lmid"), { spotOnTarget: true, side: "right" });

  // Step 3 brings the buildings back as their tab would, with both sounds.
  await game.tab("tr");
  await page.evaluate(() => /** @type {any} */ (window).__notes.splice(0));
  await page.click("#tsuivant");
  assert.equal(await page.$eval('.tab[data-view="up"]', (t) => t.classList.contains("on")), true);
  assert.deepEqual(
    await page.evaluate(() =>
      /** @type {any} */ (window).__notes.splice(0).map((/** @type {any} */ n) => n.freq),
    ),
    [480, 660],
  );
  assert.equal((await card(page)).button, "(1 ACHAT)");
  assert.deepEqual(await placed(page, "list"), { spotOnTarget: true, side: "left" });
  await page.click("#list .row");
  await game.run(600);
  assert.equal((await card(page)).button, "SUIVANT");

  await page.click("#tsuivant");
  assert.equal((await card(page)).titre, "Les onglets");
  await page.click("#tsuivant");
  assert.deepEqual(await card(page), {
    on: true,
    spot: true,
    num: "ÉTAPE 5 / 5",
    titre: "Garde l'œil ouvert",
    button: "JOUER",
    fill: "100%",
  });
  await page.click("#tsuivant");
  assert.equal((await card(page)).on, false);
  assert.equal((await card(page)).spot, false);
  await game.run(600);
  await page.reload();
  await page.waitForLoadState("load");
  await game.run(2000);
  assert.equal((await card(page)).on, false, "a finished tour does not come back");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("passer ends the tour at any step, and the keyboard reaches both buttons", async () => {
  const game = await openGame(browser, { record: { clicks: 5 }, firstStart: true });
  const { page } = game;
  await game.run(900);
  await page.focus("#tsuivant");
  await page.keyboard.press("Enter");
  assert.equal((await card(page)).num, "ÉTAPE 2 / 5");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement?.id), "tpasser");
  assert.match(
    await page.$eval("#tpasser", (b) => getComputedStyle(b).outline),
    /rgb\(198, 242, 78\) solid 1px/,
  );
  await page.keyboard.press("Space");
  assert.equal((await card(page)).on, false);
  // Hidden, the card's buttons are out of the keyboard's way.
  assert.equal(await page.$eval("#tuto", (t) => /** @type {HTMLElement} */ (t).inert), true);
  await game.run(600);
  assert.equal(
    await page.evaluate(() => JSON.parse(localStorage.getItem("olvaneSave") ?? "{}").tuto),
    true,
  );
  await game.context.close();
});

test("a replay from the settings shows every step ready to a seasoned player, under the panel", async () => {
  const game = await openGame(browser, { record: { tuto: true, clicks: 40, bought: 3 } });
  const { page } = game;
  await game.run(2000);
  assert.equal((await card(page)).on, false);
  await page.click("#gear");
  await page.click("#revoir");
  assert.equal(await page.$eval("#params", (p) => p.classList.contains("on")), true);
  assert.equal(await page.$eval("#params", (p) => getComputedStyle(p).zIndex), "97");
  await page.click("#fermeparams");
  /** @type {string[]} */
  const buttons = [];
  for (let i = 0; i < 5; i++) {
    buttons.push(/** @type {string} */ ((await card(page)).button));
    await page.click("#tsuivant");
  }
  assert.deepEqual(buttons, ["SUIVANT", "SUIVANT", "SUIVANT", "SUIVANT", "JOUER"]);
  assert.equal((await card(page)).on, false);
  await game.context.close();
});

test("the card goes beside its target, centred off it on a phone, and follows a resize", async () => {
  const game = await openGame(browser, { record: { tuto: true } });
  const { page } = game;
  await page.click("#gear");
  await page.click("#revoir");
  await page.click("#fermeparams");
  assert.deepEqual(await placed(page, "cardwrap"), { spotOnTarget: true, side: "right" });
  // The browser sends the resize with its next rendering step.
  const resized = () =>
    page.waitForFunction(
      (w) =>
        parseFloat(/** @type {HTMLElement} */ (document.getElementById("spot")).style.left) !== w,
      spotLeft,
    );
  let spotLeft = await page.$eval("#spot", (s) =>
    parseFloat(/** @type {HTMLElement} */ (s).style.left),
  );
  await page.setViewportSize({ width: 1000, height: 700 });
  await resized();
  assert.deepEqual(await placed(page, "cardwrap"), { spotOnTarget: true, side: "right" });
  spotLeft = await page.$eval("#spot", (s) =>
    parseFloat(/** @type {HTMLElement} */ (s).style.left),
  );
  await page.setViewportSize({ width: 390, height: 844 });
  await resized();
  assert.deepEqual(await placed(page, "cardwrap"), { spotOnTarget: true, side: "centre" });
  // Where the card lands: its box still glides there for a while.
  const [cardBottom, tutoTop] = await page.evaluate(() => [
    /** @type {Element} */ (document.getElementById("cardwrap")).getBoundingClientRect().bottom,
    parseFloat(/** @type {HTMLElement} */ (document.getElementById("tuto")).style.top),
  ]);
  assert.ok(
    tutoTop >= cardBottom,
    `the card stays clear of the target (${tutoTop} < ${cardBottom})`,
  );
  await game.context.close();
});

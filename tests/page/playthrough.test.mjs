// A player's first hour, compressed: press the card, buy in every list, fight duels,
// catch a coin, pop a parasite, be reborn, come back after a break.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame, T0 } from "./game.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/** One frame of the page's clock, ms. */
const FRAME = 16;

test("a first press shows its gain with the next frame and wins trophy 01 within half a second", async () => {
  const game = await openGame(browser, { random: 0.5 });
  const { page } = game;
  const pressed = () => page.$eval("#card", (c) => c.classList.contains("hit"));
  const box = /** @type {{ x: number, y: number }} */ (await page.locator("#card").boundingBox());
  await page.mouse.move(box.x + 100, box.y + 80);
  await page.mouse.down();
  await game.run(FRAME);
  assert.ok(await pressed());
  assert.equal(await game.text(".pop"), "+1");
  assert.equal(await page.locator(".spark").count(), 4);
  await page.mouse.up();
  await game.run(FRAME);
  assert.ok(!(await pressed()));
  await game.run(520 - 2 * FRAME);
  assert.deepEqual(await game.toasts(), ["TROPHÉE 01|PREMIER REGARD"]);
  assert.equal(await game.text("#trcount"), "1/92");
  // The effects leave the page once played.
  await game.run(900);
  assert.equal(await game.page.locator(".pop, .spark").count(), 0);
  // The counter lands on the bank within a few frames: what is left of the glide
  // could not change its text.
  await game.run(100);
  assert.equal(await game.text("#olvanen"), "1");
  assert.equal(await game.text("#olvaneu"), "");
  // A tap quicker than a frame still shows the card pressed for one.
  await page.mouse.down();
  await page.mouse.up();
  await game.run(FRAME);
  assert.ok(await pressed());
  await game.run(FRAME);
  assert.ok(!(await pressed()));
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("buildings bought by one, ten and a hundred", async () => {
  const game = await openGame(browser, { record: { olvane: 5000 } });
  const { page } = game;
  let rows = await game.rows();
  assert.equal(rows.length, 21);
  assert.deepEqual(rows[0], {
    n: "01",
    t: "Regard froid",
    d: "0/sec · ×2 à 10",
    p: "15",
    ok: true,
    off: false,
    equipped: false,
  });
  assert.equal(rows[3].off, true, "12 k is beyond a bank of 5 k");

  await page.click("#list .row >> nth=0");
  await page.click(".bulkb >> text=×10");
  assert.equal(await page.getAttribute(".bulkb >> text=×10", "aria-pressed"), "true");
  rows = await game.rows();
  assert.match(rows[0].p, /^\d/);
  await page.click("#list .row >> nth=0");
  assert.deepEqual(await game.toasts(), ["PALIER ×2|Regard froid · 11 exemplaires"]);
  rows = await game.rows();
  assert.equal(rows[0].t, "Regard froid11");
  assert.equal(rows[0].d, "2/sec · ×2 · ×2 à 25");
  assert.ok(await page.$eval("#list .row .lvl", (chip) => chip.classList.contains("hot")));
  assert.ok(await page.$eval("#list .row", (row) => row.classList.contains("flash")));

  await page.click(".bulkb >> text=×100");
  rows = await game.rows();
  assert.equal(rows[0].off, true, "a lot of 100 is bought whole or not at all");
  assert.equal(rows[0].ok, false);
  await page.click("#list .row >> nth=0", { force: true });
  assert.equal((await game.rows())[0].t, "Regard froid11");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a boost bought leaves the list; a sugar level shows on its row", async () => {
  const game = await openGame(browser, {
    record: { olvane: 1000, owned: { regard: 1 }, sucre: 2 },
  });
  const { page } = game;
  assert.equal(await game.text("#bocount"), "1");
  await game.tab("boost");
  let rows = await game.rows();
  assert.deepEqual(
    rows.map((r) => [r.t, r.d, r.p]),
    [["Regard froid renforcé", "production de « Regard froid » ×2", "150"]],
  );
  await page.click("#list .row");
  assert.deepEqual(await game.toasts(), ["BOOST ACHETÉ|Regard froid renforcé"]);
  assert.equal(await game.page.locator("#list .row").count(), 0);
  assert.equal(
    await game.text("#list .note"),
    "Rien de débloqué pour l'instant. Achète des bâtiments, ça viendra.",
  );

  await game.tab("sucre");
  assert.equal(await game.text("#sucount"), "2");
  await page.click("#list .row >> nth=1");
  rows = await game.rows();
  assert.equal(rows[1].d, "niveau 1 · +1 % de production");
  assert.equal(rows[1].p, "1 SUCRE");
  assert.equal(await game.text("#sucount"), "1");
  assert.deepEqual((await game.toasts()).at(-1), "NIVEAU|Écouteurs dans la rue niveau 1");
  await page.click("#list .row >> nth=1");
  rows = await game.rows();
  assert.ok(
    rows.every((r) => r.off),
    "no sugar left: every level row is disabled",
  );
  assert.equal(await game.text("#sucount"), "");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("appearances are bought, equipped and painted on the card", async () => {
  const game = await openGame(browser, { record: { olvane: 60000 } });
  const { page } = game;
  await game.tab("shop");
  let rows = await game.rows();
  assert.equal(rows.length, 12);
  assert.deepEqual([rows[0].d, rows[0].p, rows[0].equipped], ["équipée", "✓", true]);
  assert.deepEqual(
    [rows[1].t, rows[1].d, rows[1].p],
    ["Olvane rose", "apparence verrouillée", "50 k"],
  );
  assert.equal(rows[2].off, true);

  await page.click("#list .row >> nth=1");
  assert.deepEqual(await game.toasts(), ["APPARENCE DÉBLOQUÉE|Olvane rose"]);
  const face = "#card .word";
  const paint = () => page.$eval(face, (c) => getComputedStyle(c).backgroundImage);
  assert.match(
    await paint(),
    /^linear-gradient\(140deg, rgb\(255, 134, 228\), rgb\(255, 47, 203\)\)$/,
  );
  const glow = () => page.evaluate(() => document.documentElement.style.getPropertyValue("--glow"));
  assert.equal(await glow(), "#ff4fd855");
  rows = await game.rows();
  assert.deepEqual([rows[0].d, rows[0].p, rows[0].equipped], ["possédée", "ÉQUIPER", false]);
  assert.deepEqual([rows[1].d, rows[1].p, rows[1].equipped], ["équipée", "✓", true]);

  await page.click("#list .row >> nth=0");
  assert.equal(await paint(), "none");
  assert.equal(
    await page.$eval(face, (c) => getComputedStyle(c).backgroundColor),
    "rgb(198, 242, 78)",
  );
  assert.equal((await game.toasts()).length, 1, "equipping an owned appearance says nothing");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a duel against Random PNJ: 21 presses win, 20 lose, the box closes 2 s later", async () => {
  const game = await openGame(browser, { record: { olvane: 25000 } });
  const { page } = game;
  await game.tab("bat");
  const rows = await game.rows();
  assert.deepEqual(
    [rows[0].t, rows[0].d, rows[0].p],
    ["Random PNJ", "frappe à 3.4 clics/s · il faut 21 clics en 6 s", "MISE 10 k"],
  );
  assert.equal(rows[1].off, true);

  /** @param {number} presses */
  async function duel(presses) {
    await page.click("#list .row >> nth=0");
    assert.ok(await page.isVisible("#duel"));
    assert.equal(await game.text("#dfoename"), "RANDOM PNJ");
    for (let i = 0; i < presses; i++) await game.press("#mash");
    await game.run(3000);
    assert.equal(await game.text("#dme"), String(presses));
    assert.match(/** @type {string} */ (await game.text("#dtime")), /^[23]\.\d$/);
    await game.run(3100);
    const result = {
      text: await game.text("#dres"),
      cls: await page.getAttribute("#dres", "class"),
    };
    assert.equal(await game.text("#dfoe"), "20");
    assert.ok(await page.isDisabled("#mash"));
    await game.run(1800);
    assert.ok(await page.isVisible("#duel"), "the result stays up for 2 s");
    await game.run(300);
    assert.ok(await page.isHidden("#duel"));
    return result;
  }

  assert.deepEqual(await duel(21), { text: "GAGNÉ · + 20 k", cls: "won" });
  assert.equal(await game.text("#record"), "1 victoire(s) · 0 défaite(s) · série actuelle : 1");
  assert.deepEqual(await duel(20), { text: "PERDU · - 10 k", cls: "lost" });
  assert.equal(await game.text("#record"), "1 victoire(s) · 1 défaite(s) · série actuelle : 0");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a Midas coin caught starts a bonus; a parasite popped pays back", async () => {
  // Every draw is 0.5: the coin comes at 120 s, the parasite at 135 s, the bonus is RUÉE ×25.
  const game = await openGame(browser, { record: { owned: { regard: 10 } }, random: 0.5 });
  const { page } = game;
  await game.run(119_000);
  assert.ok(await page.isHidden("#golden"));
  await game.run(2000);
  assert.ok(await page.isVisible("#golden"));
  await game.press("#golden");
  assert.ok(await page.isHidden("#golden"));
  await game.run(FRAME);
  assert.equal(await page.locator(".spark").count(), 22);
  assert.deepEqual(await game.toasts(), ["PIÈCE DE MIDAS|RUÉE ×25"]);
  await game.run(100);
  assert.match(/** @type {string} */ (await game.text("#buff")), /^RUÉE ×25 · 32\.\d s$/);
  assert.ok(await page.isVisible("#buff"));

  await game.run(16_000);
  assert.equal(await page.locator(".para").count(), 1);
  assert.ok(await page.$eval("#card", (c) => c.classList.contains("ronge")));
  assert.ok(
    (await game.toasts()).includes(
      "PARASITE|il dévore 6 % de ta production · clique pour le crever",
    ),
  );
  await game.run(5000);
  await game.press(".para");
  assert.equal(await page.locator(".para").count(), 0);
  assert.ok(!(await page.$eval("#card", (c) => c.classList.contains("ronge"))));
  await game.run(FRAME);
  assert.match(/** @type {string} */ (await game.text(".pop.crit")), /^\+\d/);
  assert.equal(await page.locator(".spark").count(), 16);

  await game.run(20_000);
  assert.ok(await page.isHidden("#buff"), "the bonus ran out after 33 s");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a rebirth asks its six lines, then starts over with reputation", async () => {
  const game = await openGame(browser, { record: { olvane: 4e12, total: 4e12 } });
  const { page } = game;
  await game.tab("re");
  const [row] = await game.rows();
  assert.deepEqual(
    [row.t, row.d, row.p, row.ok],
    ["Renaître", "tu repars à zéro avec +4 % de production définitifs", "+2 RÉPUT.", true],
  );
  /** @type {string[]} */
  const asked = [];
  page.once("dialog", (dialog) => {
    asked.push(dialog.message());
    void dialog.accept();
  });
  await page.click("#list .row");
  assert.deepEqual(asked[0].split("\n"), [
    "Renaître ?",
    "",
    "Tu perds ton olvane, tes bâtiments et tes boosts.",
    "Tu gardes la réputation, les apparences, les trophées et le sucre.",
    "",
    "Gain : 2 points de réputation, soit +4 % de production pour toujours.",
  ]);
  assert.ok((await game.toasts()).includes("RENAISSANCE|+2 de réputation"));
  await game.run(100);
  assert.equal(await game.text("#olvanen"), "0");
  assert.equal(await game.text("#repline"), "2 de réputation · +4 % de production");
  assert.equal(await game.text("#rank"), "PNJ");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("coming back after half an hour shows the offline popup until OK", async () => {
  const game = await openGame(browser, {
    record: { owned: { regard: 50 }, at: T0 - 30 * 60 * 1000 },
  });
  const { page } = game;
  assert.ok(await page.isVisible("#modal"));
  assert.equal(await game.text("#moh"), "T'étais pas là");
  assert.equal(await game.text("#mop"), "30 min sans toi, ça farme quand même.");
  assert.equal(await game.text("#mob"), "+ 72 k");
  await page.click("#mok");
  assert.ok(await page.isHidden("#modal"));
  await game.run(600);
  assert.ok((await game.toasts()).includes("TROPHÉE 08|LE SOMMEIL CEST POUR LES FAIBLES"));
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

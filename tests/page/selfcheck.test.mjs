import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { CHECK_COUNT } from "../../game/selfcheck.js";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/** A record with bought boosts, copies and levels of the building the checks bend. */
const RECORD = {
  olvane: 5e6,
  total: 9e6,
  rep: 3,
  sucre: 2,
  owned: { casque: 42, regard: 12 },
  niveaux: { casque: 4 },
  boosts: { "casque-1": true, "casque-10": true, "regard-1": true, "clic-0": true },
  won: [true, true],
};

test("with #test the page runs its checks once and leaves the record as it was", async () => {
  const { page, context, errors, console } = await browser.open();
  // The record goes in before the game's script runs, so no save of the page
  // already open can overwrite it.
  await context.addInitScript((record) => {
    if (sessionStorage.getItem("posé")) return;
    sessionStorage.setItem("posé", "1");
    localStorage.setItem("olvaneSave", JSON.stringify({ ...record, at: Date.now() }));
  }, RECORD);
  await page.goto(page.url() + "#test");
  console.splice(0);
  await page.reload();
  await page.waitForFunction(() => {
    const saved = JSON.parse(localStorage.getItem("olvaneSave") ?? "{}");
    return Date.now() - saved.at < 1000;
  });
  await page.waitForTimeout(700);

  const ok = console.filter((line) => line.startsWith("OK   "));
  assert.equal(ok.length, CHECK_COUNT, console.join("\n"));
  assert.ok(ok.includes("OK   nombre de boosts: 92"));
  assert.deepEqual(
    console.filter((line) => line.startsWith("FAIL ")),
    [],
  );
  assert.deepEqual(errors, []);

  const saved = await page.evaluate(() => JSON.parse(localStorage.getItem("olvaneSave") ?? "{}"));
  assert.deepEqual(saved.boosts, RECORD.boosts);
  assert.equal(saved.owned.casque, 42);
  assert.equal(saved.niveaux.casque, 4);
  assert.equal(saved.rep, 3);
  assert.equal(saved.sucre, 2);
  assert.deepEqual(saved.won.slice(0, 3), [true, true, null]);
  await context.close();
});

test("without the fragment no check runs", async () => {
  const { page, context, console } = await browser.open();
  await page.waitForTimeout(300);
  assert.deepEqual(
    console.filter((line) => /^(OK {3}|FAIL )/.test(line)),
    [],
  );
  await context.close();
});

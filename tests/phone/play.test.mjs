// A first game on a phone, by taps only, on the page the site serves.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { PHONES, shownOlvane, startPhoneSite, tap } from "./phone.mjs";

/** @type {Awaited<ReturnType<typeof startPhoneSite>>} */
let phones;
before(async () => {
  phones = await startPhoneSite();
});
after(() => phones.close());

test("a first game by taps: each tap on the card counts and sounds, the tabs switch, a row is bought", async () => {
  const { page, context, errors } = await phones.open({ viewport: PHONES.small });
  await page.evaluate(() => {
    // Counts the notes the page starts, from here on.
    const w = /** @type {{ __notes?: number }} */ (window);
    w.__notes = 0;
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (/** @type {number | undefined} */ when) {
      w.__notes = (w.__notes ?? 0) + 1;
      return start.call(this, when);
    };
  });
  await tap(page, "#cnxskip");
  await page.waitForSelector("#cnx", { state: "hidden" });
  // The guided tour opens as the form closes: its card must not pass over the card.
  await tap(page, "#card");
  await page.waitForTimeout(100);
  assert.ok(
    await page.evaluate(() => {
      const counted = /** @type {{ __notes?: number }} */ (window).__notes;
      return (counted ?? 0) >= 1;
    }),
    "the first tap is heard",
  );
  for (let i = 0; i < 29; i++) await tap(page, "#card");
  await page.waitForTimeout(400);
  assert.ok((await shownOlvane(page)) >= 30, "thirty taps earn at least thirty");
  assert.deepEqual(
    await page.evaluate(() => [visualViewport?.scale, getSelection()?.toString()]),
    [1, ""],
    "fast taps neither zoom nor select",
  );

  await tap(page, "#tpasser");
  await tap(page, "#tab-boost");
  assert.equal(await page.getAttribute("#tab-boost", "aria-selected"), "true");
  await tap(page, "#tab-up");
  assert.equal(await page.getAttribute("#tab-up", "aria-selected"), "true");
  const before = await shownOlvane(page);
  await tap(page, "#list .row");
  await page.waitForTimeout(400);
  assert.match((await page.textContent("#list .row .t")) ?? "", /1$/, "one bought");
  assert.ok((await shownOlvane(page)) < before, "paid for");
  await page.waitForTimeout(600);
  const saved = JSON.parse((await page.evaluate(() => localStorage.getItem("olvaneSave"))) ?? "{}");
  assert.ok(saved.clicks >= 30 && saved.bought === 1, JSON.stringify(saved).slice(0, 200));
  assert.deepEqual(errors, []);
  await context.close();
});

test("a duel by taps: 21 taps in six seconds beat Random PNJ", async () => {
  const { page, context, errors } = await phones.open({ record: { olvane: 25000 } });
  await tap(page, "#tab-bat");
  await tap(page, "#list .row");
  assert.ok(await page.isVisible("#duel"));
  for (let i = 0; i < 21; i++) await tap(page, "#mash");
  await page.waitForSelector("#dres.won", { timeout: 10_000 });
  assert.equal(await page.textContent("#dme"), "21");
  assert.deepEqual(errors, []);
  await context.close();
});

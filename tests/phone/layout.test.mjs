// The layout from the smallest phone to the largest, held upright and sideways:
// nothing scrolls sideways, every control takes a finger, the card can be tapped,
// and each overlay (sign-in, settings, saves, duel) fits the screen.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { PHONES, startPhoneSite, tap } from "./phone.mjs";

/** @type {Awaited<ReturnType<typeof startPhoneSite>>} */
let phones;
before(async () => {
  phones = await startPhoneSite();
});
after(() => phones.close());

/** @param {{ width: number, height: number }} size */
const sideways = ({ width, height }) => ({ width: height, height: width });
const SIZES = [PHONES.small, PHONES.large, sideways(PHONES.small), sideways(PHONES.large)];

/**
 * What is wrong with the screen or with one box on it: sideways scrolling, a box
 * out of the screen or whose end cannot be reached, controls smaller than 44 px.
 * @param {import("playwright-core").Page} page
 * @param {string} [box] a selector; the whole page without one
 */
function faults(page, box) {
  return page.evaluate(async (selector) => {
    const found = [];
    const root = selector ? document.querySelector(selector) : document.body;
    if (!root) return [`no ${selector}`];
    // Measured where it comes to rest, once it has risen into place.
    const arriving = root
      .getAnimations()
      .filter((a) => a.effect?.getTiming().iterations !== Infinity);
    await Promise.all(arriving.map((a) => a.finished));
    const page = document.documentElement;
    if (page.scrollWidth > innerWidth) found.push(`scrolls sideways: ${page.scrollWidth}`);
    if (selector) {
      const r = root.getBoundingClientRect();
      if (r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) {
        found.push(`${selector} out of the screen: ${JSON.stringify(r)}`);
      }
      const scrolls = /auto|scroll/.test(getComputedStyle(root).overflowY);
      if (root.scrollHeight > root.clientHeight + 1 && !scrolls) found.push(`${selector} cut`);
    }
    for (const control of root.querySelectorAll("button, input, select, [role=button]")) {
      const r = control.getBoundingClientRect();
      if (r.width === 0 || control.closest("[hidden], [inert]")) continue;
      if (r.width < 44 || r.height < 44) {
        found.push(
          `${control.id || control.className} ${Math.round(r.width)}×${Math.round(r.height)}`,
        );
      }
    }
    return found;
  }, box);
}

for (const size of SIZES) {
  const name = `${size.width} × ${size.height}`;

  test(`${name}: the sign-in form fits and takes a finger`, async () => {
    const { page, context, errors } = await phones.open({ viewport: size });
    await page.waitForSelector("#cnxform");
    assert.deepEqual(await faults(page, "#cnxform"), []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test(`${name}: the game, its settings, saves and a duel fit and take a finger`, async () => {
    const { page, context, errors } = await phones.open({
      viewport: size,
      record: { olvane: 25000 },
    });
    await page.waitForSelector("#card");
    assert.deepEqual(await faults(page), []);
    const cardTakesTaps = await page.evaluate(() => {
      const r = /** @type {Element} */ (document.querySelector("#card")).getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return r.top >= 0 && r.bottom <= innerHeight && Boolean(hit?.closest("#card"));
    });
    assert.ok(cardTakesTaps, "the card is on screen and its centre takes the tap");

    await tap(page, "#gear");
    assert.deepEqual(await faults(page, "#params .box"), []);
    await tap(page, "#savouvre");
    assert.deepEqual(await faults(page, "#sauvegardes .box"), []);
    await tap(page, "#fermesav");
    await tap(page, "#fermeparams");

    await tap(page, "#tab-bat");
    await tap(page, "#list .row");
    assert.deepEqual(await faults(page, "#duel .box"), []);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

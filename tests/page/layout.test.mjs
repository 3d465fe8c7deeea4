// The screen at the desktop window's sizes and down to a phone: columns, short tab
// labels, the panel hidden, the underline under its tab.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";
import { largestDifference } from "./pictures.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

/** What the layout looks like, measured in the page. */
function measure() {
  /** @param {string} s */
  const box = (s) => /** @type {Element} */ (document.querySelector(s)).getBoundingClientRect();
  /** @param {string} s */
  const shown = (s) =>
    getComputedStyle(/** @type {Element} */ (document.querySelector(s))).display !== "none";
  const app = /** @type {HTMLElement} */ (document.querySelector("#app"));
  const left = box(".left");
  const right = box(".right");
  const firstTab = /** @type {HTMLElement} */ (document.querySelector(".tab"));
  return {
    columns:
      shown(".right") && Math.abs(right.top - left.top) < 1 && right.left >= left.right - 1 ? 2 : 1,
    rightWidth: Math.round(right.width),
    leftWidth: Math.round(left.width),
    shortLabels:
      getComputedStyle(/** @type {Element} */ (firstTab.querySelector(".short"))).display !==
      "none",
    tabText: firstTab.innerText,
    appScrolls: app.scrollHeight > app.clientHeight + 1,
    stripHeight: Math.round(box("#chrome").height),
    hidden: ["#panneau", "#plein", "#actus", "#chromemeta", "#wctl"].filter((s) => !shown(s)),
    card: /** @type {HTMLElement} */ (document.querySelector("#card")).offsetWidth,
    leftBorder: getComputedStyle(/** @type {Element} */ (document.querySelector(".left")))
      .borderRightWidth,
    pageScrolls:
      document.documentElement.scrollHeight > innerHeight || document.body.scrollWidth > innerWidth,
  };
}

test("the four window sizes: two columns, one column, the phone", async () => {
  /** @type {[number, number, Partial<ReturnType<typeof measure>>][]} */
  const cases = [
    [1360, 860, { columns: 2, shortLabels: true, appScrolls: false, stripHeight: 40, card: 290 }],
    [960, 660, { columns: 2, shortLabels: true, appScrolls: false, stripHeight: 40, card: 290 }],
    [1920, 1000, { columns: 2, shortLabels: false, tabText: "AMÉLIORATIONS", stripHeight: 40 }],
    [820, 700, { columns: 1, shortLabels: true, appScrolls: true, stripHeight: 40 }],
    [390, 844, { columns: 1, shortLabels: true, appScrolls: false, stripHeight: 46, card: 195 }],
  ];
  for (const [width, height, expected] of cases) {
    const game = await openGame(browser, { viewport: { width, height } });
    const seen = await game.page.evaluate(measure);
    for (const [key, value] of Object.entries(expected)) {
      assert.deepEqual(
        seen[/** @type {keyof typeof seen} */ (key)],
        value,
        `${width}×${height}: ${key}`,
      );
    }
    assert.equal(seen.pageScrolls, false, `${width}×${height}: the page itself never scrolls`);
    if (width <= 760) {
      assert.deepEqual(seen.hidden, ["#panneau", "#plein", "#actus", "#chromemeta", "#wctl"]);
      assert.equal(seen.leftBorder, "0px");
      // The list scrolls inside its own box under the fixed left block.
      const list = await game.page.$eval("#list", (l) => ({
        scroll: l.scrollHeight > l.clientHeight,
        overflow: getComputedStyle(l).overflowY,
      }));
      assert.deepEqual(list, { scroll: true, overflow: "auto" });
    } else {
      assert.deepEqual(seen.hidden, ["#wctl"], "window buttons stay hidden in a plain browser");
    }
    if (seen.columns === 2) assert.ok(seen.leftWidth >= 340);
    assert.deepEqual(game.errors, []);
    await game.context.close();
  }
});

test("short labels follow the right column's width, not the window's", async () => {
  const game = await openGame(browser, { viewport: { width: 1920, height: 1000 } });
  const { page } = game;
  assert.equal((await page.evaluate(measure)).shortLabels, false);
  // The same window with a narrower right column switches to the short labels.
  await page.evaluate(() => {
    /** @type {HTMLElement} */ (document.querySelector("#app")).style.gridTemplateColumns =
      "1100px 1fr";
  });
  const narrow = await page.evaluate(measure);
  assert.ok(narrow.rightWidth <= 900);
  assert.equal(narrow.shortLabels, true);
  assert.equal(narrow.tabText, "AMÉL.");
  await game.context.close();
});

test("the panel hidden: one column without border or gradient; shown again, the underline returns", async () => {
  const game = await openGame(browser);
  const { page } = game;
  await game.tab("stats");
  await page.evaluate(() => document.querySelector("#app")?.classList.add("solo"));
  const solo = await page.evaluate(measure);
  assert.equal(solo.columns, 1);
  assert.equal(solo.leftWidth, 1360);
  assert.equal(solo.leftBorder, "0px");
  assert.equal(await page.$eval(".left", (l) => getComputedStyle(l).backgroundImage), "none");
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.evaluate(() => document.querySelector("#app")?.classList.remove("solo"));
  await page.waitForTimeout(100);
  const line = await page.evaluate(() => {
    const tab = /** @type {HTMLElement} */ (document.querySelector('.tab[data-view="stats"]'));
    const bar = /** @type {HTMLElement} */ (document.querySelector("#tabline"));
    return {
      tab: [tab.offsetLeft, tab.offsetWidth, tab.offsetTop + tab.offsetHeight - 2],
      line: [bar.offsetLeft, bar.offsetWidth, bar.offsetTop],
    };
  });
  assert.deepEqual(line.line, line.tab);
  await game.context.close();
});

test("on a wrapped tab bar the underline moves to the selected tab's own line", async () => {
  const game = await openGame(browser, { viewport: { width: 390, height: 844 } });
  const { page } = game;
  const where = () =>
    page.evaluate(() => {
      const tab = /** @type {HTMLElement} */ (document.querySelector(".tab.on"));
      const bar = /** @type {HTMLElement} */ (document.querySelector("#tabline"));
      return {
        tab: [tab.offsetLeft, tab.offsetWidth, tab.offsetTop + tab.offsetHeight - 2],
        line: [bar.style.left, bar.style.width, bar.style.top],
      };
    });
  const first = await where();
  await game.tab("re");
  const last = await where();
  assert.ok(last.tab[2] > first.tab[2], "RENAIS. sits on a lower line");
  for (const at of [first, last])
    assert.deepEqual(
      at.line,
      at.tab.map((v) => `${v}px`),
    );
  assert.equal(await page.getAttribute('.tab[data-view="re"]', "aria-selected"), "true");
  assert.equal(await page.getAttribute('.tab[data-view="up"]', "aria-selected"), "false");
  await game.context.close();
});

test("nothing on the screen is selectable but the input fields", async () => {
  const game = await openGame(browser);
  const selectable = await game.page.evaluate(() =>
    [...document.querySelectorAll("body *")]
      .filter((e) => getComputedStyle(e).userSelect !== "none")
      .map((e) => e.id || e.tagName),
  );
  assert.deepEqual(selectable, ["cnxid", "cnxmdp"]);
  await game.context.close();
});

test("a gauge lights its share of the row's bottom line, from the left", async () => {
  const game = await openGame(browser, { record: { olvane: 7.5, tuto: true } });
  const { page } = game;
  await game.run(600);
  // The first building costs 15.
  const lit = await page.$eval("#list .row", (row) => {
    const box = row.getBoundingClientRect();
    const bar = row.querySelector(".bar");
    return [0.05, 0.45, 0.55, 0.95].map(
      (share) => document.elementFromPoint(box.left + share * box.width, box.bottom - 2) === bar,
    );
  });
  assert.deepEqual(lit, [true, true, false, false]);
  assert.deepEqual(game.errors, []);
  await page.close();
});

test("a gauge glides to its new share within 0.3 s, a pixel at a time", async () => {
  const game = await openGame(browser, { record: { olvane: 7.5, tuto: true }, random: 0.5 });
  const { page } = game;
  await game.run(600);
  // Every write of the first row's gauge, with the game's clock and its right edge in px.
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__writes = [];
    const bar = /** @type {HTMLElement} */ (document.querySelector("#list .row .bar"));
    new MutationObserver(() => {
      const hidden = Number(/inset\(0px ([\d.]+)%/.exec(bar.style.clipPath)?.[1]);
      w.__writes.push([performance.now(), ((100 - hidden) / 100) * bar.offsetWidth]);
    }).observe(bar, { attributes: true, attributeFilter: ["style"] });
  });
  // Five presses (1 + 1.05 + 1.1 + 1.15 + 1.2, none critical): 13 of the first
  // building's 15, shown at the next repaint.
  for (let i = 0; i < 5; i++) await game.press("#card");
  await game.run(1000);
  /** @type {[number, number][]} */
  const writes = await page.evaluate(() => /** @type {any} */ (window).__writes);
  const width = await page.$eval(
    "#list .row .bar",
    (bar) => /** @type {HTMLElement} */ (bar).offsetWidth,
  );
  assert.ok(writes.length > 10, `a glide, not a jump: ${writes.length} writes`);
  const [[start], [end, landed]] = [writes[0], writes[writes.length - 1]];
  assert.ok(end - start <= 300, "over at most 0.3 s");
  assert.ok(Math.abs(landed - (13 / 15) * width) <= 1, "landing on the new share");
  const steps = writes.map(([, px], i) => px - (i ? writes[i - 1][1] : width / 2));
  assert.ok(
    steps.every((px) => px >= 0.9),
    `forward by whole pixels: ${steps.map((px) => px.toFixed(1)).join(" ")}`,
  );
  await game.context.close();
});

test("a disabled row shows no hover effect; an enabled one moves its chip and swatch", async () => {
  // One Regard froid affordable, one Écouteurs owned but the next beyond the bank.
  const game = await openGame(browser, { record: { olvane: 20, owned: { regard: 1, casque: 1 } } });
  const { page } = game;
  /**
   * The transform of a part of the nth row once the pointer has rested on that row.
   * @param {number} n
   * @param {string} part
   */
  const hovered = async (n, part) => {
    const row = page.locator("#list .row").nth(n);
    const box = await row.boundingBox();
    if (!box) throw new Error(`row ${n} is not on screen`);
    await page.mouse.move(box.x + box.width * 0.7, box.y + box.height / 2);
    await page.waitForTimeout(400);
    return row.locator(part).evaluate((node) => getComputedStyle(node).transform);
  };
  const rows = await game.rows();
  assert.deepEqual([rows[0].off, rows[1].off], [false, true]);
  assert.notEqual(await hovered(0, ".lvl"), "none");
  assert.equal(await hovered(1, ".lvl"), "none");

  await game.tab("shop");
  const shop = await game.rows();
  assert.deepEqual([shop[0].off, shop[1].off], [false, true]);
  assert.notEqual(await hovered(0, ".sw"), "none");
  assert.equal(await hovered(1, ".sw"), "none");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("the vignette drawn over the background is the CSS gradient it stands for, also once resized", async () => {
  const game = await openGame(browser);
  const { page } = game;
  // Alone over white, where its darkening shows most.
  await page.addStyleTag({
    content:
      "body > :not(#bgmask, #gradient) { display: none !important } body { background: #fff }",
  });
  for (const viewport of [
    { width: 1360, height: 860 },
    { width: 400, height: 800 },
  ]) {
    await page.setViewportSize(viewport);
    await game.run(100);
    const drawn = await page.screenshot();
    await page.evaluate(() => {
      const gradient = document.createElement("div");
      gradient.id = "gradient";
      gradient.style.cssText =
        "position: fixed; inset: 0; background: radial-gradient(ellipse farthest-corner at 28% 45%, #09090a26, #09090a8c 75%)";
      /** @type {HTMLElement} */ (document.querySelector("#bgmask")).style.display = "none";
      document.body.append(gradient);
    });
    const css = await page.screenshot();
    await page.evaluate(() => {
      document.querySelector("#gradient")?.remove();
      /** @type {HTMLElement} */ (document.querySelector("#bgmask")).style.display = "";
    });
    assert.ok((await largestDifference(page, [drawn, css])) <= 2, JSON.stringify(viewport));
  }
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

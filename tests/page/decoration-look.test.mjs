// The decorations held between their steps look as they would moving every frame:
// a few moments of each cycle, on the first appearance, the one whose card turns a
// conic gradient, and with the tour's ring. The full run over every appearance is
// tools/decoration-look.mjs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./browser.mjs";
import { openGame } from "./game.mjs";
import { compareHeldLook } from "./decoration-look.mjs";

/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
before(async () => (browser = await startBrowser()));
after(() => browser?.close());

test("held decorations look the same as moving ones", async (t) => {
  for (const [name, options] of /** @type {[string, import("./game.mjs").GameOptions][]} */ ([
    ["Olvane classique", { record: { skin: "base" } }],
    ["Olvane prisme", { record: { skin: "prisme" } }],
    ["the tour's ring", { firstStart: true }],
  ])) {
    await t.test(name, async () => {
      const game = await openGame(browser, options);
      if (options.firstStart) await game.run(1000); // the tour opens with its ring
      assert.deepEqual(await compareHeldLook(game.page, 3), []);
      await game.context.close();
    });
  }
});

test("a halo held sixteen times as long as its step shows", async () => {
  const game = await openGame(browser);
  assert.notDeepEqual(await compareHeldLook(game.page, 4, 16), []);
  await game.context.close();
});

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer, request } from "node:http";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { NO_ANSWER } from "../../online/api.js";
import { startBrowser } from "../page/browser.mjs";
import { openGame } from "../page/game.mjs";
import { buildPage, startSite } from "./site.mjs";

/**
 * @type {{
 *   close: () => Promise<void>,
 *   browser: Awaited<ReturnType<typeof startBrowser>>,
 *   answerLate: () => Promise<unknown>,
 * }}
 */
let world;
before(async () => {
  const pageDir = await mkdtemp(join(tmpdir(), "olvane-page-"));
  const browser = await startBrowser(pageDir);
  const site = await startSite(new URL(browser.url).origin);
  await site.account("lent", "secret-lent");
  /** @type {(() => Promise<unknown>)[]} */
  let held = [];
  // In front of the real site: the same answers, held until the test lets them go
  // (preflights on time).
  const proxy = createServer((incoming, outgoing) => {
    // Over once the answer went out, or the page gave up and closed the connection.
    const over = new Promise((done) => outgoing.on("close", done));
    const forward = () => {
      incoming.pipe(
        request(site.url + (incoming.url ?? "/"), {
          method: incoming.method,
          headers: incoming.headers,
        })
          .on("response", (answer) => {
            outgoing.writeHead(answer.statusCode ?? 502, answer.headers);
            answer.pipe(outgoing);
          })
          .on("error", () => outgoing.destroy()),
      );
      return over;
    };
    if (incoming.method === "OPTIONS") forward();
    else held.push(forward);
  });
  await new Promise((listening) => proxy.listen(0, "127.0.0.1", () => listening(null)));
  const address = /** @type {import("node:net").AddressInfo} */ (proxy.address());
  await buildPage(pageDir, `http://127.0.0.1:${address.port}`);
  world = {
    browser,
    /** Sends the held requests on to the site; done once their answers went out. */
    answerLate() {
      const late = held;
      held = [];
      return Promise.all(late.map((forward) => forward()));
    },
    async close() {
      proxy.closeAllConnections();
      proxy.close();
      await browser.close();
      await site.close();
      await rm(pageDir, { recursive: true, force: true });
    },
  };
});
after(() => world?.close());

test("a site that answers after the 8 s limit fails the sign-in at the limit", async () => {
  const game = await openGame(world.browser, { askAccount: true });
  const { page } = game;
  await page.fill("#cnxid", "lent");
  await page.fill("#cnxmdp", "secret-lent");
  await page.click("#cnxok");
  // The limit runs on the page's clock, which this test moves.
  await game.run(7900);
  assert.equal(await game.text("#cnxerr"), "");
  assert.equal(await game.text("#cnxok"), "CONNEXION…");
  await game.run(200);
  await page.waitForFunction(() => document.getElementById("cnxerr")?.textContent !== "");
  assert.equal(await game.text("#cnxerr"), NO_ANSWER);
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay on");
  assert.equal(await game.text("#cnxok"), "SE CONNECTER");
  // The late answer, when it comes, changes nothing.
  await world.answerLate();
  assert.equal(await page.evaluate(() => localStorage.getItem("olvaneJeton")), null);
  await game.context.close();
});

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

/** How late the site answers: past the client's 8 s limit. */
const LATE_MS = 9000;

/** @type {{ close: () => Promise<void>, browser: Awaited<ReturnType<typeof startBrowser>> }} */
let world;
before(async () => {
  const pageDir = await mkdtemp(join(tmpdir(), "olvane-page-"));
  const browser = await startBrowser(pageDir);
  const site = await startSite(new URL(browser.url).origin);
  await site.account("lent", "secret-lent");
  /** @type {NodeJS.Timeout[]} */
  const late = [];
  // In front of the real site: the same answers, 9 s late (preflights on time).
  const proxy = createServer((incoming, outgoing) => {
    const forward = () =>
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
    if (incoming.method === "OPTIONS") forward();
    else late.push(setTimeout(forward, LATE_MS));
  });
  await new Promise((listening) => proxy.listen(0, "127.0.0.1", () => listening(null)));
  const address = /** @type {import("node:net").AddressInfo} */ (proxy.address());
  await buildPage(pageDir, `http://127.0.0.1:${address.port}`);
  world = {
    browser,
    async close() {
      late.forEach(clearTimeout);
      proxy.closeAllConnections();
      proxy.close();
      await browser.close();
      await site.close();
      await rm(pageDir, { recursive: true, force: true });
    },
  };
});
after(() => world?.close());

test("a site that answers after 9 s fails the sign-in at the 8 s limit", async () => {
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
  await page.waitForTimeout(LATE_MS - 7000);
  assert.equal(await page.evaluate(() => localStorage.getItem("olvaneJeton")), null);
  await game.context.close();
});

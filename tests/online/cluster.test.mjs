// The game against two site processes on PostgreSQL behind nginx, as a maintainer
// runs them: a player signs in and plays while one process is killed, then while
// the database is stopped and started again. The game carries on throughout, and
// what it earned reaches the site once the site can take it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startBrowser } from "../page/browser.mjs";
import { openGame } from "../page/game.mjs";
import { startCluster } from "../../site/tests/cluster/cluster.mjs";
import { request } from "../../site/tests/e2e/harness.mjs";
import { POST_EVERY_MS } from "../../online/sync.js";
import { buildPage } from "./site.mjs";
import { signIn, waitFor, watchScoreCalls } from "./world.mjs";

const PLAYER = "zoe";
const PASSWORD = "bonjour-olvane";

/** @type {string} */
let pageDir;
/** @type {Awaited<ReturnType<typeof startBrowser>>} */
let browser;
/** @type {Awaited<ReturnType<typeof startCluster>>} */
let cluster;
before(async () => {
  pageDir = await mkdtemp(join(tmpdir(), "olvane-page-"));
  browser = await startBrowser(pageDir);
  cluster = await startCluster({
    accounts: [{ name: PLAYER, password: PASSWORD }],
    args: ["--quiet", "--origin", new URL(browser.url).origin],
  });
  await buildPage(pageDir, cluster.url);
});
after(async () => {
  await browser?.close();
  await cluster?.close();
  if (pageDir) await rm(pageDir, { recursive: true, force: true });
});

/** The lifetime total the site holds for the player, read through nginx. */
async function totalOnSite() {
  const signedIn = await request(cluster.url, "/api/app/login", {
    method: "POST",
    body: JSON.stringify({ username: PLAYER, password: PASSWORD }),
  });
  if (signedIn.status !== 200) return NaN;
  const board = await request(cluster.url, "/api/app/clicker", { token: signedIn.json().token });
  const line = board
    .json()
    .top.find((/** @type {{ username: string }} */ e) => e.username === PLAYER);
  return line?.total ?? NaN;
}

test("a game plays on through a killed site process and a database stopped and back", async () => {
  /** @type {string[]} */
  let calls = [];
  const game = await openGame(browser, {
    askAccount: true,
    init: async (page) => void (calls = watchScoreCalls(page)),
  });
  const { page } = game;
  await signIn(page, PLAYER, PASSWORD);
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay", "signed in");

  /** Presses the card, then lets the game's next post go out; the total it sent. */
  const playAndPost = async () => {
    for (let i = 0; i < 5; i++) await game.press("#card");
    const sentPosts = () => calls.filter((call) => call.startsWith("POST "));
    const before = sentPosts().length;
    await game.run(POST_EVERY_MS);
    await waitFor(async () => sentPosts().length > before);
    return JSON.parse(sentPosts().at(-1)?.slice("POST ".length) ?? "{}").total;
  };

  const first = await playAndPost();
  await waitFor(async () => (await totalOnSite()) === first);

  await cluster.sites[0].kill();
  const second = await playAndPost();
  assert.ok(second > first);
  await waitFor(async () => (await totalOnSite()) === second);

  await cluster.postgres.stop();
  const third = await playAndPost();
  assert.ok(third > second, "the game counts on without its database");
  await game.run(21_000);
  await game.tab("clt");
  const down =
    "Erreur du serveur : HTTP 503 Base de données injoignable : réessaie dans un instant.";
  await page.waitForFunction(
    (text) => [...document.querySelectorAll("#list .note")].some((n) => n.textContent === text),
    down,
  );

  await cluster.postgres.start();
  const fourth = await playAndPost();
  await waitFor(async () => (await totalOnSite()) === fourth);
  // The browser itself logs each answer of the stopped database.
  assert.deepEqual(
    game.errors.filter((error) => !error.includes("status of 503")),
    [],
  );
  await game.context.close();
});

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
import { LIMIT_MS } from "../../online/api.js";
import { POST_EVERY_MS } from "../../online/sync.js";
import { buildPage } from "./site.mjs";
import { signIn, waitFor, watchScoreCalls } from "./world.mjs";

const PLAYER = "zoe";
const PASSWORD = "bonjour-olvane";
const STEP_MS = LIMIT_MS / 4;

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

/**
 * The lifetime total the site holds for the player, read through nginx with a
 * sign-in of the test's own (signed in once: the site limits sign-ins an address
 * may try in a minute, and the test asks often).
 */
async function totalOnSite() {
  watcherToken ??= await signInWatcher();
  const board = await request(cluster.url, "/api/app/clicker", { token: watcherToken });
  if (board.status !== 200) return NaN;
  const line = board
    .json()
    .top.find((/** @type {{ username: string }} */ e) => e.username === PLAYER);
  return line?.total ?? NaN;
}

/** @type {string | undefined} */
let watcherToken;
async function signInWatcher() {
  const signedIn = await request(cluster.url, "/api/app/login", {
    method: "POST",
    body: JSON.stringify({ username: PLAYER, password: PASSWORD }),
  });
  assert.equal(signedIn.status, 200, signedIn.text);
  return signedIn.json().token;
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

  /**
   * Presses the card, then moves the clock on until the game's next post goes out;
   * the total it sent. The clock moves in steps well under the time the game gives
   * the site to answer: one long jump past a post in flight would give it up.
   */
  const playAndPost = async () => {
    for (let i = 0; i < 5; i++) await game.press("#card");
    const sentPosts = () => calls.filter((call) => call.startsWith("POST "));
    const before = sentPosts().length;
    for (let moved = 0; sentPosts().length === before && moved < POST_EVERY_MS; moved += STEP_MS)
      await game.run(STEP_MS);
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
  // The browser itself logs each answer of the stopped database, and a request that
  // was on its way to the killed process when it died: nginx answers that one itself
  // (502, a POST already sent is never sent twice), without the site's CORS
  // headers, so the browser reports it as blocked.
  const expected = (/** @type {string} */ error) =>
    error.includes("status of 503") ||
    error.includes("blocked by CORS policy") ||
    error.includes("net::ERR_FAILED");
  assert.deepEqual(
    game.errors.filter((error) => !expected(error)),
    [],
  );
  await game.context.close();
});

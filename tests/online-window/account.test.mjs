// The account in the desktop window (run through with-display.sh): the game's host,
// its page bundled for a test site on a fixed loopback port, and the real site
// there over HTTPS with an authority made for the run. The program trusts that
// authority only through the system's store, in a namespace of its own.
import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:net";
import { fileURLToPath } from "node:url";
import { NO_ANSWER, UNREACHABLE } from "../../online/api.js";
import { startSite } from "../../site/tests/e2e/harness.mjs";
import {
  makeHome,
  openedAddresses,
  startGame,
  stopAll,
  waitFor,
} from "../../shell/host/tests/driver.mjs";

/** The address the page was bundled with (see this folder's CMakeLists.txt). */
const SITE_URL = process.env.OLVANE_ONLINE_TEST_SITE ?? "https://127.0.0.1:27831";
const WITH_AUTHORITY = fileURLToPath(new URL("with-authority.sh", import.meta.url));
const PASSWORD = "secret-partout";
const ZOE = "Zoé Martin/2";

/** @type {Awaited<ReturnType<typeof startSite>>} */
let site;
before(async () => {
  site = await startSite({
    https: true,
    port: Number(new URL(SITE_URL).port),
    accounts: [
      { name: "max", password: PASSWORD, displayName: "Max le Grand" },
      { name: ZOE, password: PASSWORD },
    ],
  });
  assert.equal(site.url, SITE_URL);
  // What the two accounts earned on other devices.
  for (const [name, total] of /** @type {[string, number][]} */ ([
    ["max", 234.9],
    [ZOE, 5000],
  ])) {
    await site.request("/api/app/clicker", {
      method: "POST",
      token: await site.signIn(name, PASSWORD),
      body: JSON.stringify({ total, seenReset: 0 }),
    });
  }
});
after(async () => {
  await site?.stop();
  site?.cleanup();
});
afterEach(stopAll);

/** @typedef {Awaited<ReturnType<typeof startGame>>} Game */

/**
 * Clicks a field and types into it.
 * @param {Game} game
 * @param {string} selector
 * @param {string} text
 */
async function type(game, selector, text) {
  await game.click(selector);
  await game.press(...text);
}

/**
 * Opens the leaderboard signed out, asks for the form from its line and signs in.
 * @param {Game} game
 */
async function signInFromLeaderboard(game) {
  await game.click('.tab[data-view="clt"]');
  assert.deepEqual(await titles(game), ["Se connecter à Olvane Test"]);
  await game.click("#list .row");
  await waitFor(
    () => game.run(`return document.getElementById("cnx").classList.contains("on");`),
    "the form",
  );
  await type(game, "#cnxid", " max ");
  await type(game, "#cnxmdp", PASSWORD);
  await game.click("#cnxok");
  await waitFor(
    () =>
      game.run(`return !document.getElementById("cnx").classList.contains("on") ||
        document.getElementById("cnxerr").textContent !== "";`),
    "the sign-in's end",
  );
}

/** A home whose program trusts the site's test authority. */
const trustingHome = () =>
  makeHome({ launcher: [WITH_AUTHORITY, /** @type {string} */ (site.caFile)] });

/** @param {Game} game */
const formError = (game) => game.run(`return document.getElementById("cnxerr").textContent;`);

/** @param {Game} game */
const titles = (game) =>
  game.run(`return [...document.querySelectorAll("#list .row .t")].map((t) => t.textContent);`);

/** @param {Game} game */
const leaderboard = (game) =>
  game.run(`return [...document.querySelectorAll("#list .rang")].map((line) =>
    [line.querySelector(".pos").textContent, line.querySelector(".t").textContent,
     line.classList.contains("moi")].join(" | "));`);

test("a player signs in from the desktop window, sees the credit and the leaderboard, opens a profile and signs out", async () => {
  const home = trustingHome();
  const game = await startGame(home);
  await signInFromLeaderboard(game);
  assert.equal(await formError(game), "");

  const toasts = await waitFor(
    () =>
      game.run(`const all = [...document.querySelectorAll("#toasts .toast")]
        .map((t) => t.querySelector(".k").textContent + "|" + t.querySelector(".t").textContent);
        return all.some((t) => t.startsWith("COMPTE RETROUVÉ")) && all;`),
    "the credit",
  );
  assert.ok(toasts.includes("COMPTE RETROUVÉ|+234 d'olvane venue de Olvane Test"), toasts.join());
  const stored = await game.run(`return [localStorage.getItem("olvaneCompte"),
    JSON.parse(localStorage.getItem("olvaneSave")).total];`);
  assert.deepEqual(stored, ["max", 234]);

  // The sign-in's own read fills the tab that asked for the form.
  await waitFor(async () => (await leaderboard(game)).length === 2, "the leaderboard");
  assert.deepEqual(await leaderboard(game), [`01 | ${ZOE} | false`, "02 | Max le Grand | true"]);
  const rankNote = await game.run(
    `return document.querySelectorAll("#list .note")[0].textContent;`,
  );
  assert.match(rankNote, / Tu es 2e\.$/);

  await game.click("#list .rang");
  await waitFor(() => openedAddresses(home).length === 1, "the default handler");
  assert.deepEqual(openedAddresses(home), [`${SITE_URL}/Zo%C3%A9%20Martin%2F2`]);

  const token = await game.run(`return localStorage.getItem("olvaneJeton");`);
  await game.click("#pseudo button");
  await waitFor(
    async () => (await titles(game))[0] === "Se connecter à Olvane Test",
    "the invitation",
  );
  assert.deepEqual(
    await game.run(
      `return [localStorage.getItem("olvaneJeton"), localStorage.getItem("olvaneCompte")];`,
    ),
    [null, null],
  );
  const after = await site.request("/api/app/clicker", { token });
  assert.equal(after.status, 401, "the site ended the token before the window signed out");
});

test("without the test authority the window refuses the site's certificate", async () => {
  const game = await startGame(makeHome());
  const logged = site.log().length;
  await signInFromLeaderboard(game);
  assert.equal(await formError(game), UNREACHABLE);
  assert.equal(await game.run(`return localStorage.getItem("olvaneJeton");`), null);
  assert.equal(site.log().slice(logged), "", "no request reached the site");
});

test("a silent site and a stopped one read as French sentences in the form", async () => {
  const game = await startGame(trustingHome());
  await site.stop();
  // In the site's place, a server that takes the connection and never says a word.
  /** @type {Set<import("node:net").Socket>} */
  const held = new Set();
  const silent = createServer((socket) => held.add(socket));
  await new Promise((listening) =>
    silent.listen(Number(new URL(SITE_URL).port), "127.0.0.1", () => listening(null)),
  );
  try {
    await signInFromLeaderboard(game);
    assert.equal(await formError(game), NO_ANSWER);
    await new Promise((closed) => {
      silent.close(closed);
      held.forEach((socket) => socket.destroy());
    });
    await game.click("#cnxok");
    await waitFor(async () => (await formError(game)) === UNREACHABLE, "the stopped site's text");
  } finally {
    if (silent.listening) silent.close();
    await site.restart();
  }
});

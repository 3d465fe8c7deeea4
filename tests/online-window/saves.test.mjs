// Saves in the desktop window (run through with-display.sh): an export copied to the
// clipboard and pasted back into the import, and a game loaded from the real site at
// sign-in.
import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { startSite } from "../../site/tests/e2e/harness.mjs";
import { makeHome, startGame, stopAll, waitFor } from "../../shell/host/tests/driver.mjs";
import { everythingOwned } from "../../game/testing.js";
import { COPIED, COPY_BY_HAND } from "../../ui/saves/panel.js";

const SITE_URL = process.env.OLVANE_ONLINE_TEST_SITE ?? "https://127.0.0.1:27831";
const WITH_AUTHORITY = fileURLToPath(new URL("with-authority.sh", import.meta.url));
const PASSWORD = "secret-partout";
const CONTROL = "\uE009";

/** A late game saved just now, so that its load pays no offline gain. */
const lateGame = () => ({ ...everythingOwned(), at: Date.now() });

/** @type {Awaited<ReturnType<typeof startSite>>} */
let site;
before(async () => {
  site = await startSite({
    https: true,
    port: Number(new URL(SITE_URL).port),
    accounts: [{ name: "lea", password: PASSWORD }],
  });
});
after(async () => {
  await site?.stop();
  site?.cleanup();
});
afterEach(stopAll);

/** @typedef {Awaited<ReturnType<typeof startGame>>} Game */

/** The stored record. @param {Game} game */
const record = (game) => game.run(`return JSON.parse(localStorage.getItem("olvaneSave"));`);

/**
 * Puts a record in place and starts the page again on it. The running game saves on
 * its own clock until the reload takes it away, so this page's storage takes no
 * further write once the record is in place (the reloaded page gets its own).
 * @param {Game} game
 * @param {object} save
 */
async function playing(game, save) {
  await game.last(`window.leaving = true;
    localStorage.setItem("olvaneSave", ${JSON.stringify(JSON.stringify(save))});
    Storage.prototype.setItem = () => {};
    location.reload();`);
  await waitFor(
    () =>
      game
        .run(
          `return !window.leaving && document.readyState === "complete" && !!document.getElementById("gear");`,
        )
        .catch(() => false),
    "the page",
  );
}

test("an export goes to the clipboard and comes back through a paste into the import", async () => {
  const game = await startGame(makeHome());
  const late = lateGame();
  await playing(game, late);
  await game.click("#gear");
  await game.click("#savouvre");
  await game.click("#savexporte");
  const text = await waitFor(
    () => game.run(`return document.getElementById("savexport").value;`),
    "the text",
  );
  assert.match(text, /^OLVANE1_\w+_FIN$/);
  await game.click("#savcopie");
  const said = await waitFor(
    () =>
      game.run(`const said = document.getElementById("savmsg").textContent; return said && said;`),
    "the copy",
  );
  // WebKitGTK lets the program's own origin write to the clipboard on a click; where
  // an engine refuses, the text stays selected for the player's own Ctrl+C.
  assert.equal(said, COPIED);
  assert.notEqual(said, COPY_BY_HAND);

  await playing(game, { olvane: 1, total: 1, tuto: true, at: Date.now() });
  await game.click("#gear");
  await game.click("#savouvre");
  await game.click("#savimport");
  await game.act([
    {
      type: "key",
      id: "keyboard",
      actions: [
        { type: "keyDown", value: CONTROL },
        { type: "keyDown", value: "v" },
        { type: "keyUp", value: "v" },
        { type: "keyUp", value: CONTROL },
      ],
    },
  ]);
  await waitFor(() => game.run(`return document.getElementById("savimport").value;`), "the paste");
  assert.equal(await game.run(`return document.getElementById("savimport").value;`), text);
  await game.click("#savlit");
  await waitFor(() => game.run(`return !!document.getElementById("savcharge");`), "the two games");
  await game.last(`document.getElementById("savcharge").click();`);
  await waitFor(
    async () => (await record(game).catch(() => null))?.rep === late.rep,
    "the loaded game",
  );
  const loaded = await record(game);
  assert.deepEqual(
    [loaded.total, loaded.owned, loaded.won.length],
    [late.total, late.owned, late.won.length],
  );
});

test("signing in on a new game offers the site's game and loads it, with no credit", async () => {
  const late = lateGame();
  const token = await site.signIn("lea", PASSWORD);
  const put = await site.request("/api/app/save", {
    method: "PUT",
    token,
    body: JSON.stringify({ save: late, basedOn: null, device: "Firefox · Windows" }),
  });
  assert.equal(put.status, 200);
  // The account's score says more than the game holds: a credit would show.
  await site.request("/api/app/clicker", {
    method: "POST",
    token,
    body: JSON.stringify({ total: 5e64, seenReset: 0 }),
  });

  const game = await startGame(
    makeHome({ launcher: [WITH_AUTHORITY, /** @type {string} */ (site.caFile)] }),
  );
  await game.click('.tab[data-view="clt"]');
  await game.click("#list .row");
  await game.click("#cnxid");
  await game.press(..."lea");
  await game.click("#cnxmdp");
  await game.press(...PASSWORD, "\uE007");
  await waitFor(
    () => game.run(`return document.getElementById("choix")?.classList.contains("on");`),
    "the choice",
  );
  const columns = await game.run(
    `return [...document.querySelectorAll("#choix .partie dd")].map((d) => d.textContent);`,
  );
  assert.ok(columns.includes("Firefox · Windows"), columns.join());
  await game.click("#choixsite");
  await waitFor(
    async () => (await record(game).catch(() => null))?.rep === late.rep,
    "the site's game",
  );
  const toasts = await game.run(
    `return [...document.querySelectorAll("#toasts .toast .k")].map((k) => k.textContent);`,
  );
  assert.ok(!toasts.includes("COMPTE RETROUVÉ"), toasts.join());
  assert.equal((await record(game)).total, late.total);
});

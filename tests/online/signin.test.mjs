import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { UNREACHABLE } from "../../online/api.js";
import { SITE_NAME } from "./site.mjs";
import { keepThisGame, signIn, startWorld, stored, waitFor, watchScoreCalls } from "./world.mjs";

/** @type {Awaited<ReturnType<typeof startWorld>>} */
let world;
before(async () => {
  world = await startWorld();
  await world.site.account("zoe", "secret-zoe");
  await world.site.account("max", "secret-max");
  // The site's account holds 1,234.9 from another device.
  const token = await world.site.signIn("zoe", "secret-zoe");
  await world.site.request("/api/app/clicker", {
    method: "POST",
    token,
    body: JSON.stringify({ total: 1234.9, seenReset: 0 }),
  });
});
after(() => world?.close());

test("a first start opens the form, which only a sign-in or playing without an account closes", async () => {
  const game = await world.open({ askAccount: true });
  const { page } = game;
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay on");
  assert.equal(await page.evaluate(() => document.activeElement?.id), "cnxid");
  assert.equal(
    await game.text("#cnxsous"),
    `Connecte-toi avec ton compte ${SITE_NAME} : ton olvane du site arrive dans le jeu et ton score repart dans le classement.`,
  );
  await page.keyboard.press("Escape");
  await page.mouse.click(20, 20);
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay on");
  await page.click("#cnxskip");
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay");
  assert.equal((await stored(page)).horsLigne, "1");
  await page.reload();
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("signing in credits what the site holds beyond the game, once, and saves at once", async () => {
  const game = await world.open({ askAccount: true, record: { olvane: 10, total: 1000.2 } });
  const { page } = game;
  const calls = watchScoreCalls(page);
  await signIn(page, "  zoe  ", "secret-zoe");
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay");
  assert.deepEqual(await credits(game), [`COMPTE RETROUVÉ|+234 d'olvane venue de ${SITE_NAME}`]);
  const kept = await stored(page);
  assert.equal(kept.compte, "zoe");
  assert.match(String(kept.jeton), /^\S{20,}$/);
  assert.deepEqual([kept.save.olvane, kept.save.total, kept.save.ever], [244, 1234.2, 0]);
  // The identifier stays as typed, the password goes; the button is back.
  assert.equal(await page.inputValue("#cnxid"), "  zoe  ");
  assert.equal(await page.inputValue("#cnxmdp"), "");
  assert.equal(await game.text("#cnxok"), "SE CONNECTER");
  assert.equal(await page.isEnabled("#cnxok"), true);
  // The score and the leaderboard follow the sign-in.
  await page.waitForFunction(() => document.querySelector("#perclick")?.textContent === "1");
  await waitFor(() => calls.length === 2);
  assert.deepEqual(calls.sort(), ["GET", 'POST {"total":1234,"seenReset":0}']);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("a site behind the game credits nothing and shows nothing, but the record is saved", async () => {
  const game = await world.open({ askAccount: true, record: { olvane: 7, total: 5000 } });
  const { page } = game;
  assert.equal((await stored(page)).save.seenReset, undefined, "only the seeded fields so far");
  await signIn(page, "max", "secret-max");
  const kept = await stored(page);
  assert.equal(kept.compte, "max");
  assert.deepEqual([kept.save.olvane, kept.save.total, kept.save.seenReset], [7, 5000, 0]);
  assert.deepEqual(await credits(game), []);
  await game.context.close();
});

test("a wrong password says so and leaves the form as it was", async () => {
  const game = await world.open({ askAccount: true });
  const { page } = game;
  await signIn(page, "zoe", "pas-le-bon");
  assert.equal(await game.text("#cnxerr"), "Identifiant ou mot de passe incorrect.");
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay on");
  assert.deepEqual(
    [await page.inputValue("#cnxid"), await page.inputValue("#cnxmdp")],
    ["zoe", "pas-le-bon"],
  );
  assert.equal(await game.text("#cnxok"), "SE CONNECTER");
  assert.equal(await page.isEnabled("#cnxok"), true);
  assert.equal((await stored(page)).jeton, null);
  await game.context.close();
});

test("a throttled sign-in shows the site's own sentence", async () => {
  await world.site.account("bloque", "secret-bloque");
  for (let i = 0; i < 10; i++) {
    const answer = await world.site.request("/api/app/login", {
      method: "POST",
      body: JSON.stringify({ username: "bloque", password: "pas-le-bon" }),
    });
    assert.equal(answer.status, 401);
  }
  const game = await world.open({ askAccount: true });
  await signIn(game.page, "bloque", "secret-bloque");
  assert.equal(
    await game.text("#cnxerr"),
    "HTTP 429 Trop de tentatives de connexion : réessaie plus tard.",
  );
  await game.context.close();
});

test("with the site stopped the form says so in French", async () => {
  const game = await world.open({ askAccount: true });
  const { page } = game;
  await world.site.stop();
  try {
    await signIn(page, "zoe", "secret-zoe");
    assert.equal(await game.text("#cnxerr"), UNREACHABLE);
    assert.equal(await page.getAttribute("#cnx", "class"), "overlay on");
    assert.equal((await stored(page)).jeton, null);
  } finally {
    await world.site.restart();
  }
  // The same form signs in once the site is back, and a late error line is cleared.
  // The account keeps the game an earlier test sent: this one stays.
  await signIn(page, "zoe", "secret-zoe");
  await keepThisGame(page);
  assert.equal(await game.text("#cnxerr"), "");
  assert.equal((await stored(page)).compte, "zoe");
  await game.context.close();
});

test("playing without an account survives a sign-in and a sign-out", async () => {
  const game = await world.open({ askAccount: true });
  const { page } = game;
  await page.click("#cnxskip");
  await game.tab("clt");
  assert.deepEqual(
    (await game.rows()).map((r) => [r.n, r.t, r.d, r.p]),
    [["", `Se connecter à ${SITE_NAME}`, "pseudo ou e-mail et mot de passe", "OUVRIR"]],
  );
  await page.click("#list .row");
  assert.equal(await page.evaluate(() => document.activeElement?.id), "cnxid");
  await signIn(page, "max", "secret-max");
  await keepThisGame(page);
  await page.waitForSelector("#pseudo button");
  await page.click("#pseudo button");
  await page.waitForSelector("#list .row");
  assert.deepEqual(await stored(page).then((s) => [s.jeton, s.compte, s.horsLigne]), [
    null,
    null,
    "1",
  ]);
  await page.reload();
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay");
  await game.context.close();
});

/**
 * The credit's notifications (a record's trophies also announce themselves at start).
 * @param {{ toasts: () => Promise<string[]> }} game
 */
const credits = async (game) => (await game.toasts()).filter((t) => t.startsWith("COMPTE"));

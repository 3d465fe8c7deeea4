// Two machines, one account, against the real site: Chromium contexts stand for the
// machines. A game goes up, comes down on a new machine, and when both played apart
// the player picks one with both in view, and the other stays among the saves.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { BOTH_MOVED, WAITING_ON_SITE } from "../../online/choice.js";
import { everythingOwned } from "../../game/testing.js";
import { startWorld, stored, waitFor } from "./world.mjs";

/** @type {Awaited<ReturnType<typeof startWorld>>} */
let world;
before(async () => (world = await startWorld()));
after(() => world?.close());

let accounts = 0;
/** A new account for each test, so that their saves stay apart. */
async function newAccount() {
  const name = `joueur${++accounts}`;
  await world.site.account(name, `secret-${name}`);
  return { name, password: `secret-${name}` };
}

/** A late game saved just now, so that its load pays no offline gain. */
const lateGame = { ...everythingOwned(), at: undefined };

/**
 * Opens a machine already signed in to `who`, its game as given.
 * @param {{ name: string, password: string }} who
 * @param {Record<string, unknown>} record
 */
async function signedInMachine(who, record) {
  const token = await world.site.signIn(who.name, who.password);
  return world.open({ record, keys: { olvaneJeton: token, olvaneCompte: who.name } });
}

/** A sign-in of the test's own for each account it reads, kept: the site limits the sign-ins an address may try in a minute. */
const readerTokens = new Map();

/** The site's saves of an account, newest first. @param {{ name: string, password: string }} who */
async function siteSaves(who) {
  if (!readerTokens.has(who.name))
    readerTokens.set(who.name, await world.site.signIn(who.name, who.password));
  const token = readerTokens.get(who.name);
  const answer = await world.site.request("/api/app/saves", { token });
  assert.equal(answer.status, 200);
  return /** @type {{ id: number, device: string, summary: Record<string, number> }[]} */ (
    answer.json().saves
  );
}

/** Waits for the site to have taken this machine's game. @param {import("playwright-core").Page} page */
async function uploaded(page) {
  await waitFor(async () => (await stored(page)).save?.siteSave > 0);
  return /** @type {number} */ ((await stored(page)).save.siteSave);
}

/**
 * The choice between two games, once it shows: its title and both columns.
 * @param {import("playwright-core").Page} page
 */
async function choice(page) {
  await page.waitForSelector("#choix.on");
  return page.evaluate(() => ({
    title: document.getElementById("choixh")?.textContent,
    focus: document.activeElement?.id,
    columns: [...document.querySelectorAll("#choix .partie")].map((c) =>
      [...c.querySelectorAll("dd")].map((dd) => dd.textContent),
    ),
  }));
}

/** Stands for progress made offline: the stored game moves on, the page loads it. @param {import("playwright-core").Page} page @param {Record<string, number>} change */
async function playOffline(page, change) {
  await page.evaluate((fields) => {
    const save = JSON.parse(localStorage.getItem("olvaneSave") ?? "{}");
    localStorage.setItem("olvaneSave", JSON.stringify({ ...save, ...fields }));
  }, change);
}

test("a game played on one machine continues on a new one, without a second credit", async () => {
  const who = await newAccount();
  const first = await signedInMachine(who, lateGame);
  const id = await uploaded(first.page);
  const [kept] = await siteSaves(who);
  assert.equal(kept.id, id);
  assert.equal(kept.device, "Chrome · Linux");
  assert.equal(kept.summary.trophies, 92);
  assert.equal(kept.summary.earned, lateGame.ever + lateGame.total);
  await first.context.close();

  // The new machine signs in through the form, on a game just begun.
  const second = await world.open({
    askAccount: true,
    record: { olvane: 3, total: 3, tuto: false },
  });
  const { page } = second;
  await page.fill("#cnxid", who.name);
  await page.fill("#cnxmdp", who.password);
  await page.click("#cnxok");
  const shown = await choice(page);
  assert.equal(shown.title, WAITING_ON_SITE.title);
  assert.equal(shown.focus, "choixsite", "a game just begun offers the site's first");
  for (const expected of ["choixici", "choixsite", "choixici"]) {
    await page.keyboard.press("Tab");
    assert.equal(
      await page.evaluate(() => document.activeElement?.id),
      expected,
      "Tab stays in the choice",
    );
  }
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#choix"), true, "only a choice closes it");
  assert.equal(shown.columns[0][1], "3");
  assert.equal(shown.columns[1][1], "1.33e64");
  await Promise.all([page.waitForEvent("load"), page.click("#choixsite")]);
  await second.run(600);
  const loaded = (await stored(page)).save;
  assert.deepEqual([loaded.total, loaded.ever], [lateGame.total, lateGame.ever]);
  assert.ok(loaded.siteSave >= id, "it carries on from the site's game");
  const toasts = await second.toasts();
  assert.ok(!toasts.some((t) => t.startsWith("COMPTE RETROUVÉ")), toasts.join());
  const copies = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("olvaneCopies") ?? "[]"),
  );
  assert.equal(
    JSON.parse(copies[0].record).olvane,
    3,
    "the game begun here is kept on the machine",
  );
  assert.deepEqual(second.errors, []);
  await second.context.close();
});

test("two machines that played apart: each choice keeps the other game", async () => {
  const who = await newAccount();
  const a = await signedInMachine(who, { ...lateGame, rep: 100 });
  const base = await uploaded(a.page);
  // B played on from the same save, and reaches the site first.
  const b = await signedInMachine(who, { ...lateGame, rep: 300, siteSave: base });
  await waitFor(async () => (await stored(b.page)).save.siteSave !== base);

  // A played on too: the site shows it B's game and A keeps its own.
  await playOffline(a.page, { rep: 200 });
  await a.page.reload();
  const shown = await choice(a.page);
  assert.equal(shown.title, BOTH_MOVED.title);
  assert.equal(shown.focus, "choixici");
  assert.deepEqual([shown.columns[0][2], shown.columns[1][2]], ["200", "300"]);
  await a.page.click("#choixici");
  await waitFor(async () => (await siteSaves(who))[0].summary.rep === 200);
  assert.deepEqual(
    (await siteSaves(who)).map((s) => s.summary.rep),
    [200, 300, 100],
    "B's game stays among the versions",
  );

  // B comes back with more play of its own, and takes A's game this time.
  await playOffline(b.page, { rep: 350 });
  await b.page.reload();
  await choice(b.page);
  await Promise.all([b.page.waitForEvent("load"), b.page.click("#choixsite")]);
  await b.run(600);
  assert.equal((await stored(b.page)).save.rep, 200);
  const copies = await b.page.evaluate(() =>
    JSON.parse(localStorage.getItem("olvaneCopies") ?? "[]"),
  );
  assert.equal(JSON.parse(copies[0].record).rep, 350, "B's own game stays on B");
  assert.deepEqual([...a.errors, ...b.errors], []);
  await a.context.close();
  await b.context.close();
});

test("after a full reset the site's game is not replaced until the player says so", async () => {
  const who = await newAccount();
  const game = await signedInMachine(who, { ...lateGame, rep: 55 });
  const { page } = game;
  await uploaded(page);
  page.on("dialog", (dialog) => void dialog.accept());
  await page.click("#gear");
  await Promise.all([page.waitForEvent("load"), page.click("#reset")]);
  const shown = await choice(page);
  assert.equal(shown.title, WAITING_ON_SITE.title);
  assert.equal((await siteSaves(who))[0].summary.rep, 55, "nothing replaced yet");
  await Promise.all([page.waitForEvent("load"), page.click("#choixsite")]);
  await game.run(600);
  assert.equal((await stored(page)).save.rep, 55);
  const versions = await siteSaves(who);
  assert.deepEqual(
    new Set(versions.map((v) => v.summary.rep)),
    new Set([55]),
    "the new game never went up",
  );
  await game.context.close();
});

test("the saves box lists the site's versions and takes one back", async () => {
  const who = await newAccount();
  const game = await signedInMachine(who, { ...lateGame, rep: 1 });
  const { page } = game;
  const first = await uploaded(page);
  await playOffline(page, { rep: 2 });
  await page.reload();
  await waitFor(async () => (await stored(page)).save.siteSave !== first);
  const second = (await stored(page)).save.siteSave;
  await page.click("#gear");
  await page.click("#savouvre");
  await page.waitForSelector("#savsite .prow >> nth=1");
  const rows = await page.$$eval("#savsite .prow .plabel", (all) => all.map((r) => r.textContent));
  assert.equal(rows.length, 2);
  assert.match(rows[0] ?? "", /Chrome · Linux/);
  await page.click("#savsite .prow >> nth=1 >> button");
  await Promise.all([page.waitForEvent("load"), page.click("#savcharge")]);
  await game.run(600);
  assert.equal((await stored(page)).save.rep, 1);
  // It carries on from the newest version, so the site takes it without asking.
  await waitFor(async () => (await stored(page)).save.siteSave > second);
  assert.equal(await page.isVisible("#choix"), false);
  assert.deepEqual(
    (await siteSaves(who)).map((s) => s.summary.rep),
    [1, 2, 1],
  );
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

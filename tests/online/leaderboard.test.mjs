import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { UNREACHABLE } from "../../online/api.js";
import { startWorld, stored, waitFor, watchScoreAnswers, watchScoreCalls } from "./world.mjs";

const ZOE = "Zoé Martin/2";
const MARKUP = "<img src=x onerror=alert(1)>";
const PASSWORD = "secret-partout";
/** Enough players for the hundredth place. */
const PLAYERS = 100;

/** @type {Awaited<ReturnType<typeof startWorld>>} */
let world;
before(async () => {
  world = await startWorld();
  const { site } = world;
  /** @type {[string, { displayName?: string, avatar?: string }][]} */
  const accounts = [
    [ZOE, { displayName: MARKUP, avatar: "/api/files/pixel.png" }],
    ["absolu", { avatar: `${site.url}/api/files/pixel.png` }],
    ["casse", { avatar: "/api/files/absent.png" }],
    ["sans", {}],
  ];
  for (let i = accounts.length; i < PLAYERS; i++) accounts.push([`joueur ${i}`, {}]);
  // Two at a time: each account costs the site a password hash.
  for (let i = 0; i < accounts.length; i += 2)
    await Promise.all(
      accounts.slice(i, i + 2).map(([name, profile]) => site.account(name, PASSWORD, profile)),
    );
});
after(() => world?.close());

/**
 * Opens the game as a player who signed in on an earlier run.
 * @param {string} name
 * @param {Record<string, unknown>} [record]
 */
async function openSignedIn(name, record = {}) {
  const token = await world.site.signIn(name, PASSWORD);
  /** @type {string[]} */
  let calls = [];
  /** @type {string[]} */
  let answers = [];
  const game = await world.open({
    record,
    keys: { olvaneJeton: token, olvaneCompte: name },
    init: async (page) => {
      calls = watchScoreCalls(page);
      answers = watchScoreAnswers(page);
    },
  });
  return { ...game, token, calls, answers };
}

/** @param {import("playwright-core").Page} page */
const lines = (page) =>
  page.$$eval("#list .rang", (all) =>
    all.map((line) => {
      const avatar = /** @type {HTMLImageElement} */ (line.querySelector("img"));
      return {
        n: line.querySelector(".pos")?.textContent,
        t: line.querySelector(".t")?.textContent,
        d: line.querySelector(".d")?.textContent,
        voir: line.querySelector(".voir")?.textContent,
        moi: line.classList.contains("moi"),
        src: avatar.getAttribute("src"),
        loaded: avatar.complete && avatar.naturalWidth > 0,
        markup: line.querySelectorAll(".t *").length,
      };
    }),
  );

/** @param {import("playwright-core").Page} page */
const notes = (page) => page.$$eval("#list .note", (all) => all.map((n) => n.textContent));

test("a kept sign-in posts and reads at launch, and the tab lists every player", async () => {
  const game = await openSignedIn(ZOE, { total: 500 });
  const { page, calls } = game;
  await waitFor(() => calls.length === 2);
  assert.deepEqual(calls.sort(), ["GET", 'POST {"total":500,"seenReset":0}']);
  assert.equal(await page.getAttribute("#cnx", "class"), "overlay");
  // The launch's read may be answered before its post: the tab reads again once the
  // site has counted the post.
  const counted = async () => {
    const answer = await world.site.request("/api/app/clicker", { token: game.token });
    return answer
      .json()
      .top.some(
        (/** @type {{ username: string, total: number }} */ e) =>
          e.username === ZOE && e.total === 500,
      );
  };
  await waitFor(counted);
  await game.run(21_000);
  await game.tab("clt");
  await page.waitForFunction(() =>
    document.querySelector("#list .rang.moi .d")?.textContent?.startsWith("500 "),
  );
  assert.equal(await page.inputValue("#pseudo input"), ZOE);
  assert.equal(await page.isDisabled("#pseudo input"), true);
  assert.equal(await game.text("#pseudo button"), "DÉCONNEXION");
  assert.deepEqual(await notes(page), [
    "Le score envoyé est toute l'olvane gagnée depuis le début, mise à jour toutes les 2 minutes. " +
      "C'est le classement de Olvane Test : le site et l'application comptent le même total. Tu es 1e.",
  ]);
  const all = await lines(page);
  assert.equal(all.length, PLAYERS);
  assert.deepEqual(
    all.slice(0, 10).map((l) => l.n),
    ["01", "02", "03", "04", "05", "06", "07", "08", "09", "10"],
  );
  assert.equal(all[PLAYERS - 1].n, "100");
  // The player first, marked, with a display name that holds markup shown as text.
  assert.deepEqual(all[0], {
    n: "01",
    t: MARKUP,
    d: `500 d'olvane · olvane/${ZOE}`,
    voir: "VOIR",
    moi: true,
    src: `${world.site.url}/api/files/pixel.png`,
    loaded: true,
    markup: 0,
  });
  assert.deepEqual(
    all.filter((l) => l.moi).map((l) => l.t),
    [MARKUP],
  );
  const mark = await page.$eval("#list .rang.moi", (l) => getComputedStyle(l).borderLeft);
  assert.equal(mark, "2px solid rgb(198, 242, 78)");
  // Avatars: absolute, on the site, broken (back to the empty circle), none.
  await page.waitForFunction(() => !document.querySelector('#list .rang img[src*="absent"]'));
  const byName = Object.fromEntries(all.map((l) => [l.t, l]));
  const avatars = await lines(page).then((now) =>
    Object.fromEntries(now.map((l) => [l.t, [l.src, l.loaded]])),
  );
  assert.deepEqual(avatars.absolu, [`${world.site.url}/api/files/pixel.png`, true]);
  assert.deepEqual(avatars.casse, [null, false]);
  assert.deepEqual(avatars.sans, [null, false]);
  assert.equal(byName.sans.d, "0 d'olvane · olvane/sans");
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test("the tab reads again only when its leaderboard is over 20 s old", async () => {
  const game = await openSignedIn("absolu");
  const { page, calls } = game;
  const reads = () => calls.filter((c) => c === "GET").length;
  await waitFor(() => reads() === 1);
  await game.tab("clt");
  await game.tab("up");
  await game.tab("clt");
  await page.waitForSelector("#list .rang");
  assert.equal(reads(), 1, "the launch's read is fresh");
  await game.run(21_000);
  await game.tab("clt");
  await waitFor(() => reads() === 2);
  // The read's own rebuild finds a fresh leaderboard and reads nothing more.
  await page.waitForTimeout(500);
  assert.equal(reads(), 2);
  await game.context.close();
});

test("a reset of the leaderboard is kept and sent back with the next scores", async () => {
  const token = await world.site.signIn("sans", PASSWORD);
  // A record whose seenReset is not a finite number.
  const record = '{"total":10,"seenReset":1e999}';
  /** @type {string[]} */
  let calls = [];
  /** @type {string[]} */
  let answers = [];
  const game = await world.open({
    keys: { olvaneSave: record, olvaneJeton: token, olvaneCompte: "sans" },
    init: async (page) => {
      calls = watchScoreCalls(page);
      answers = watchScoreAnswers(page);
    },
  });
  await waitFor(() => answers.length === 2);
  assert.ok(calls.includes('POST {"total":10,"seenReset":0}'), calls.join());
  const moment = await world.site.resetLeaderboard();
  await game.run(120_000);
  await waitFor(() => calls.length === 3);
  assert.equal(calls[2], 'POST {"total":10,"seenReset":0}');
  // The moment reaches the record with the next half-second save after the answer.
  const savedReset = () =>
    game.page.evaluate(() => JSON.parse(localStorage.getItem("olvaneSave") ?? "{}").seenReset);
  for (let i = 0; i < 50 && (await savedReset()) !== moment; i++) {
    await game.page.waitForTimeout(100);
    await game.run(500);
  }
  assert.equal(await savedReset(), moment);
  await game.run(120_000);
  await waitFor(() => calls.length === 4);
  assert.equal(calls[3], `POST {"total":10,"seenReset":${moment}}`);
  await game.context.close();
});

test("a 401 signs out, from a score post, a leaderboard read or the sign-out button", async (t) => {
  /** @type {[string, (game: Awaited<ReturnType<typeof openSignedIn>>) => Promise<unknown>][]} */
  const cases = [
    ["post", (game) => game.run(120_000)],
    ["read", (game) => game.run(21_000).then(() => game.tab("clt"))],
    [
      "sign-out",
      async (game) => {
        await game.tab("clt");
        await game.page.click("#pseudo button");
      },
    ],
  ];
  for (const [name, action] of cases) {
    await t.test(name, async () => {
      const game = await openSignedIn(`joueur ${10 + cases.findIndex((c) => c[0] === name)}`);
      await waitFor(() => game.answers.length === 2);
      // The token ends on the site, as a sign-out elsewhere or an expiry would end it.
      await world.site.request("/api/app/clicker", { method: "DELETE", token: game.token });
      await action(game);
      await game.page.waitForFunction(() => localStorage.getItem("olvaneJeton") === null);
      assert.equal((await stored(game.page)).compte, null);
      await game.tab("clt");
      assert.deepEqual(
        (await game.rows()).map((r) => r.t),
        ["Se connecter à Olvane Test"],
      );
      assert.equal(await game.page.getAttribute("#cnx", "class"), "overlay");
      await game.context.close();
    });
  }
});

test("signing out waits for the site to end the token, then shows the invitation", async () => {
  const game = await openSignedIn("joueur 20");
  await game.tab("clt");
  await game.page.click("#pseudo button");
  await game.page.waitForSelector("#list .row");
  const after = await world.site.request("/api/app/clicker", { token: game.token });
  assert.equal(after.status, 401);
  assert.deepEqual(await stored(game.page).then((s) => [s.jeton, s.compte]), [null, null]);
  await game.context.close();
});

test("a failing site leaves an error note and is read once per stale build, never in a loop", async () => {
  const token = await world.site.signIn("joueur 21", PASSWORD);
  await world.site.stop();
  try {
    /** @type {string[]} */
    let calls = [];
    const game = await world.open({
      keys: { olvaneJeton: token, olvaneCompte: "joueur 21" },
      init: async (page) => void (calls = watchScoreCalls(page)),
    });
    const reads = () => calls.filter((c) => c === "GET").length;
    await game.tab("clt");
    await game.page.waitForFunction(() => document.querySelectorAll("#list .note").length === 3);
    assert.deepEqual((await notes(game.page)).slice(1), [
      `Erreur du serveur : ${UNREACHABLE}`,
      "Chargement du classement…",
    ]);
    await game.page.waitForTimeout(500);
    assert.equal(reads(), 1, "the launch's failed read is as fresh as a good one");
    await game.run(21_000);
    await game.tab("clt");
    await waitFor(() => reads() === 2);
    await game.page.waitForTimeout(1000);
    assert.equal(reads(), 2);
    assert.equal((await stored(game.page)).compte, "joueur 21", "a failing site signs nobody out");
    await game.context.close();
  } finally {
    await world.site.restart();
  }
});

test("posts past the site's limit read as the site's own sentence in the tab", async () => {
  const token = await world.site.signIn("joueur 23", PASSWORD);
  for (let total = 1; total <= 6; total++) {
    const answer = await world.site.request("/api/app/clicker", {
      method: "POST",
      token,
      body: JSON.stringify({ total, seenReset: 0 }),
    });
    assert.equal(answer.status, 200);
  }
  // The launch's read and post race, and the latter's answer is the one the tab
  // keeps: the post waits for the read's answer.
  /** @param {import("playwright-core").Page} page @param {string} method */
  const answered = (page, method) =>
    page.waitForResponse(
      (r) => r.url().endsWith("/api/app/clicker") && r.request().method() === method,
    );
  /** @type {Promise<unknown>} */
  let posted = Promise.resolve();
  const game = await world.open({
    keys: { olvaneJeton: token, olvaneCompte: "joueur 23" },
    init: async (page) => {
      const read = answered(page, "GET");
      posted = answered(page, "POST");
      await page.route("**/api/app/clicker", async (route) => {
        if (route.request().method() === "POST") await read;
        await route.continue();
      });
    },
  });
  await posted;
  await game.tab("clt");
  const refused = "Erreur du serveur : HTTP 429 Trop d’envois de score : 6 par minute au plus.";
  await game.page.waitForFunction(
    (text) => [...document.querySelectorAll("#list .note")].some((n) => n.textContent === text),
    refused,
  );
  await game.context.close();
});

test("a player's line opens their profile in a new tab, the name as one path segment", async () => {
  const game = await openSignedIn("joueur 22");
  await game.tab("clt");
  await game.page.waitForSelector("#list .rang");
  const [profile] = await Promise.all([
    game.context.waitForEvent("page"),
    game.page.click(`#list .rang:has-text("${MARKUP}")`),
  ]);
  await profile.waitForLoadState();
  assert.equal(profile.url(), `${world.site.url}/Zo%C3%A9%20Martin%2F2`);
  assert.equal(await profile.evaluate(() => window.opener), null);
  await game.context.close();
});

test("a lifetime total past the largest number is posted as the largest, and the site takes it", async () => {
  const name = "joueur 30";
  const token = await world.site.signIn(name, PASSWORD);
  /** @type {Promise<import("playwright-core").Response>[]} */
  const posts = [];
  const game = await world.open({
    record: { ever: Number.MAX_VALUE, total: Number.MAX_VALUE },
    keys: { olvaneJeton: token, olvaneCompte: name },
    init: async (page) =>
      void posts.push(
        page.waitForResponse(
          (r) => r.url().endsWith("/api/app/clicker") && r.request().method() === "POST",
        ),
      ),
  });
  const answer = await posts[0];
  assert.equal(answer.request().postData(), `{"total":${Number.MAX_VALUE},"seenReset":0}`);
  assert.equal(answer.status(), 200);
  await game.context.close();
});

// Two olvane-site processes on one PostgreSQL behind nginx, as the README sets
// them up: one leaderboard, one set of limits and tokens, the game at /jouer/, and
// a database stopped and started again.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { resolve } from "node:path";
import { request } from "../e2e/harness.mjs";
import { startCluster } from "./cluster.mjs";

const PASSWORD = "bonjour-olvane";

/** @param {string} base @param {string} name */
async function signIn(base, name) {
  const answer = await request(base, "/api/app/login", {
    method: "POST",
    body: JSON.stringify({ username: name, password: PASSWORD }),
  });
  assert.equal(answer.status, 200, answer.text);
  return answer.json().token;
}

/** @param {string} base @param {string} token @param {number} total */
const post = (base, token, total) =>
  request(base, "/api/app/clicker", {
    method: "POST",
    token,
    body: JSON.stringify({ total, seenReset: 0 }),
  });

/**
 * Asks again until the answer holds, for up to five seconds, and gives the last
 * answer: what one process commits reaches the other a moment later, when the
 * database tells it.
 * @template T
 * @param {() => Promise<T>} ask
 * @param {(answer: T) => boolean} holds
 */
async function until(ask, holds) {
  const deadline = Date.now() + 5000;
  let answer = await ask();
  while (!holds(answer) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 20));
    answer = await ask();
  }
  return answer;
}

/** @type {Awaited<ReturnType<typeof startCluster>>} */
let cluster;
before(async () => {
  cluster = await startCluster({
    accounts: ["alice", "bob"].map((name) => ({ name, password: PASSWORD })),
    args: ["--quiet", "--game", resolve(process.env.OLVANE_PAGE_SITE_DIR ?? "build/page-site")],
  });
});
after(async () => {
  await cluster?.close();
});

test("two processes share one leaderboard, one post limit and one sign-out", async () => {
  const [a, b] = cluster.sites;
  const alice = await signIn(cluster.url, "alice");
  const bob = await signIn(a.url, "bob");
  assert.equal((await post(a.url, bob, 900)).status, 200);
  // The other process places bob once the database has told it of his post.
  const board = await until(
    async () => (await request(b.url, "/api/app/clicker", { token: alice })).json(),
    (read) => read.top[0]?.username === "bob",
  );
  assert.equal(board.top[0].username, "bob", "a post through one process shows on the other");
  assert.equal(board.rang, 2);

  // Six a minute, whichever process the posts reach: nginx sends them in turn.
  for (let i = 1; i <= 5; i++)
    assert.equal((await post(cluster.url, alice, i)).status, 200, `${i}`);
  assert.equal((await post(a.url, alice, 6)).status, 200);
  for (const base of [cluster.url, a.url, b.url]) {
    assert.equal((await post(base, alice, 7)).status, 429, base);
  }

  assert.equal(
    (await request(a.url, "/api/app/clicker", { method: "DELETE", token: bob })).status,
    204,
  );
  assert.equal((await request(b.url, "/api/app/clicker", { token: bob })).status, 401);
});

test("the game goes through nginx as the site sends it: compressed as asked, cached, revalidated", async () => {
  const page = await request(cluster.url, "/jouer/", { headers: { "Accept-Encoding": "br" } });
  assert.equal(page.status, 200);
  assert.equal(page.headers["content-encoding"], "br");
  assert.equal(page.headers["cache-control"], "no-cache");
  const again = await request(cluster.url, "/jouer/", {
    headers: { "Accept-Encoding": "br", "If-None-Match": String(page.headers.etag) },
  });
  assert.equal(again.status, 304);
  const worker = await request(cluster.url, "/jouer/sw.js");
  assert.equal(worker.headers["content-type"], "text/javascript; charset=utf-8");
  assert.match(String(worker.headers["content-security-policy"]), /^default-src 'self';/);
});

test("the upload limit of saved games holds across both processes", async () => {
  const [a, b] = cluster.sites;
  const bob = await signIn(cluster.url, "bob");
  /** @param {string} base @param {number | null} basedOn */
  const upload = (base, basedOn) =>
    request(base, "/api/app/save", {
      method: "PUT",
      token: bob,
      body: JSON.stringify({ save: { total: 1 }, basedOn, device: "PC" }),
    });
  // Ten a minute, whatever each answers (conflicts here), half through each process.
  const first = await upload(a.url, null);
  assert.equal(first.status, 200, first.text);
  const { id } = first.json();
  for (let i = 1; i < 10; i++) {
    const answer = await upload(i % 2 === 0 ? a.url : b.url, i < 5 ? null : id + 1000);
    assert.equal(answer.status, 409, `${i}: ${answer.text}`);
  }
  for (const base of [a.url, b.url]) {
    const refused = await upload(base, id);
    assert.equal(refused.status, 429, base);
    assert.ok(refused.headers["retry-after"], base);
  }
  const listed = (await request(b.url, "/api/app/saves", { token: bob })).json();
  assert.deepEqual(
    listed.saves.map((/** @type {{ id: number }} */ save) => save.id),
    [id],
  );
});

test("a stopped database answers 503 in French, then the site serves again", async () => {
  await cluster.postgres.stop();
  for (const site of cluster.sites) {
    const health = await request(site.url, "/api/health");
    assert.equal(health.status, 503);
    const refused = await request(site.url, "/api/app/login", {
      method: "POST",
      body: JSON.stringify({ username: "alice", password: PASSWORD }),
    });
    assert.equal(refused.status, 503);
    assert.equal(refused.text, "Base de données injoignable : réessaie dans un instant.");
  }
  await cluster.postgres.start();
  for (const site of cluster.sites) {
    const health = await until(
      () => request(site.url, "/api/health"),
      (answer) => answer.status === 200,
    );
    assert.equal(health.status, 200, "no restart needed");
    const token = await signIn(site.url, "bob");
    assert.equal((await request(site.url, "/api/app/clicker", { token })).status, 200);
  }
});

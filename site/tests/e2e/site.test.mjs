// The real olvane-site over loopback HTTP and HTTPS, driven by Node's HTTP client
// as the game and a browser would: every route, every error status, bad inputs,
// the maintainer commands and the request log.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { maintain, request, startSite } from "./harness.mjs";

const PASSWORD = "bonjour-olvane";
const json = (/** @type {unknown} */ value) => JSON.stringify(value);

describe("the site over HTTP", () => {
  /** @type {import("./harness.mjs").RunningSite} */
  let site;
  let releases = "";

  before(async () => {
    const dir = mkdtempSync(path.join(tmpdir(), "olvane-site-"));
    releases = path.join(dir, "releases");
    const files = path.join(dir, "files");
    mkdirSync(releases);
    mkdirSync(files);
    writeFileSync(path.join(files, "a.png"), "\x89PNG");
    writeFileSync(path.join(dir, "secret.txt"), "secret");
    // Links placed in the served folders that lead out of them.
    symlinkSync("../secret.txt", path.join(files, "lien.png"));
    symlinkSync("/etc/passwd", path.join(files, "passwd.png"));
    symlinkSync(path.join(dir, "secret.txt"), path.join(releases, "olvane-lien.zip"));
    site = await startSite({
      dir,
      releases,
      files,
      accounts: [
        {
          name: "alice",
          password: PASSWORD,
          email: "alice@example.fr",
          avatar: "/api/files/a.png",
        },
        { name: "Zoé/la reine", password: PASSWORD, displayName: "<img src=x onerror=alert(1)>" },
      ],
    });
  });
  after(async () => {
    await site.stop();
    rmSync(site.dir, { recursive: true, force: true });
  });
  test("a player signs in, posts, reads the leaderboard and signs out", async () => {
    const login = await site.request("/api/app/login", {
      method: "POST",
      body: json({ username: "alice@example.fr", password: PASSWORD }),
    });
    assert.equal(login.status, 200);
    const { token, username, total } = login.json();
    assert.equal(username, "alice");
    assert.equal(total, 0);

    const posted = await site.request("/api/app/clicker", {
      method: "POST",
      token,
      body: json({ total: 1234, seenReset: 0 }),
    });
    assert.equal(posted.status, 200);
    assert.deepEqual(posted.json(), { total: 1234, score: 1234, rang: 1 });

    const board = await site.request("/api/app/clicker", { token });
    assert.equal(board.status, 200);
    const { top, rang } = board.json();
    assert.equal(rang, 1);
    assert.deepEqual(top[0], {
      username: "alice",
      displayName: "",
      avatarUrl: "/api/files/a.png",
      total: 1234,
    });
    assert.equal(top[1].username, "Zoé/la reine");

    const out = await site.request("/api/app/clicker", { method: "DELETE", token });
    assert.equal(out.status, 204);
    for (const method of ["GET", "POST", "DELETE"]) {
      const after = await site.request("/api/app/clicker", {
        method,
        token,
        body: json({ total: 1 }),
      });
      assert.equal(after.status, 401, method);
    }
  });

  test("wrong credentials and malformed bodies get 401 and 400 with a short text", async () => {
    const cases = [
      [json({ username: "alice", password: "nope" }), 401],
      [json({ username: "personne", password: PASSWORD }), 401],
      [json({ username: "' OR 1=1 --", password: "' OR 1=1 --" }), 401],
      ["{not json", 400],
      [json(["alice", PASSWORD]), 400],
      [json({ username: "alice" }), 400],
      [json({ username: 5, password: PASSWORD }), 400],
    ];
    for (const [body, status] of cases) {
      const answer = await site.request("/api/app/login", { method: "POST", body: String(body) });
      assert.equal(answer.status, status, String(body));
      assert.match(String(answer.headers["content-type"]), /^text\/plain; charset=utf-8/);
      assert.ok(answer.text.length > 0 && !answer.text.startsWith("{"), answer.text);
      if (status === 401) assert.match(answer.text, /Identifiant/);
    }
  });

  test("a body over 16 KiB is refused with 413", async () => {
    const answer = await site.request("/api/app/login", {
      method: "POST",
      body: json({ username: "alice", password: "x".repeat(20_000) }),
      headers: { Origin: "olvane://app" },
    });
    assert.equal(answer.status, 413);
    assert.equal(answer.text, "Corps trop grand : 16 Kio au plus.");
    assert.equal(answer.headers["access-control-allow-origin"], "olvane://app");
  });

  test("score posts: lower totals kept, bad ones refused, concurrent ones all counted", async () => {
    const token = await site.signIn("Zoé/la reine", PASSWORD);
    const post = (/** @type {string} */ body) =>
      site.request("/api/app/clicker", { method: "POST", token, body });
    assert.equal((await post(json({ total: 5000, seenReset: 0 }))).json().total, 5000);
    for (const bad of ["", "nope", json({ total: "9e99" }), json({ total: -1 }), json({})]) {
      assert.equal((await post(bad)).status, 400, bad);
    }
    assert.equal((await post(json({ total: 10, seenReset: 0 }))).json().total, 5000);
    // Four more at once: the sixth and last allowed this minute, then 429.
    const totals = [6000, 9000, 7000, 8000];
    const answers = await Promise.all(totals.map((total) => post(json({ total, seenReset: 0 }))));
    assert.deepEqual(
      answers.map((a) => a.status),
      [200, 200, 200, 200],
    );
    const refused = await post(json({ total: 10_000, seenReset: 0 }));
    assert.equal(refused.status, 429);
    assert.equal(refused.text, "Trop d’envois de score : 6 par minute au plus.");
    const board = (await site.request("/api/app/clicker", { token })).json();
    assert.equal(
      board.top.find((/** @type {any} */ e) => e.username === "Zoé/la reine").total,
      9000,
    );
  });

  test("CORS answers only the game's origins, with a preflight for the token", async () => {
    const preflight = (/** @type {string} */ origin, method = "GET") =>
      site.request("/api/app/clicker", {
        method: "OPTIONS",
        headers: {
          Origin: origin,
          "Access-Control-Request-Method": method,
          "Access-Control-Request-Headers": "authorization,content-type",
        },
      });
    for (const origin of ["olvane://app", "http://127.0.0.1:8080"]) {
      const answer = await preflight(origin);
      assert.equal(answer.status, 204);
      assert.equal(answer.headers["access-control-allow-origin"], origin);
      assert.match(String(answer.headers["access-control-allow-headers"]), /Authorization/);
    }
    assert.equal((await preflight("https://evil.example")).status, 403);
    // PUT uploads a saved game, for the game's origins only.
    const upload = await preflight("olvane://app", "PUT");
    assert.equal(upload.status, 204);
    assert.match(String(upload.headers["access-control-allow-methods"]), /\bPUT\b/);
    assert.equal((await preflight("https://evil.example", "PUT")).status, 403);
    assert.equal((await preflight("olvane://app", "PATCH")).status, 403);
    const plain = await site.request("/api/app/clicker", {
      headers: { Origin: "https://evil.example" },
    });
    assert.equal(plain.status, 401);
    assert.equal(plain.headers["access-control-allow-origin"], undefined);
  });

  test("profiles: the encoded name finds the player and every value is escaped", async () => {
    const page = await site.request(`/${encodeURIComponent("Zoé/la reine")}`);
    assert.equal(page.status, 200);
    assert.match(String(page.headers["content-type"]), /text\/html/);
    assert.ok(page.text.includes("&lt;img src=x onerror=alert(1)&gt;"));
    assert.ok(!page.text.includes("<img src=x"));
    assert.ok(!page.text.includes("<script"));
    assert.equal((await site.request("/Zo%C3%A9/la%20reine")).status, 404);
    assert.equal((await site.request("/personne")).status, 404);
    const home = await site.request("/");
    assert.equal(home.status, 200);
    assert.ok(home.text.includes(`href="/${encodeURIComponent("Zoé/la reine")}"`));
    assert.equal((await site.request("/site.css")).status, 200);
  });

  test("sign-up page creates an account that can sign in", async () => {
    const form = await site.request("/inscription");
    assert.equal(form.status, 200);
    assert.ok(form.text.includes('action="/inscription"'));
    const body = "pseudo=Nouveau&email=&nom=&mdp=12345678&mdp2=12345678";
    const headers = { "Content-Type": "application/x-www-form-urlencoded" };
    const created = await site.request("/inscription", { method: "POST", body, headers });
    assert.equal(created.status, 201);
    const again = await site.request("/inscription", { method: "POST", body, headers });
    assert.equal(again.status, 409);
    assert.ok(await site.signIn("nouveau", "12345678"));
  });

  test("avatars and releases come only from their folders; no manifest means 204", async () => {
    const avatar = await site.request("/api/files/a.png");
    assert.equal(avatar.status, 200);
    assert.equal(avatar.headers["content-type"], "image/png");
    for (const target of [
      "/api/files/../secret.txt",
      "/api/files/..%2Fsecret.txt",
      "/api/files/%2e%2e%2fsecret.txt",
      "/telechargements/../secret.txt",
      "/telechargements/..%2F..%2Fsecret.txt",
      "/telechargements/.maj.json",
      "/api/files/lien.png",
      "/api/files/passwd.png",
      "/telechargements/olvane-lien.zip",
    ]) {
      const answer = await site.request(target);
      assert.equal(answer.status, 404, target);
      assert.ok(!answer.text.includes("secret") && !answer.text.includes("root:"), target);
    }
    assert.equal((await site.request("/telechargements/maj.json")).status, 204);
    const manifest = { version: "0.5.0", url: `${site.url}/telechargements/olvane-0.5.0.zip` };
    writeFileSync(path.join(releases, "maj.json"), json(manifest));
    writeFileSync(path.join(releases, "olvane-0.5.0.zip"), "PK\x03\x04 package");
    const published = await site.request("/telechargements/maj.json");
    assert.equal(published.status, 200);
    assert.deepEqual(published.json(), manifest);
    const pkg = await site.request("/telechargements/olvane-0.5.0.zip");
    assert.equal(pkg.status, 200);
    assert.equal(pkg.text, "PK\x03\x04 package");
    assert.equal((await site.request("/telechargements/absent.zip")).status, 404);
  });

  test("unknown routes and methods answer 404 and 405", async () => {
    assert.equal((await site.request("/api/nothing")).status, 404);
    assert.equal((await site.request("/a/b/c")).status, 404);
    assert.equal((await site.request("/api/app/login")).status, 405);
    assert.equal((await site.request("/api/app/clicker", { method: "PUT" })).status, 405);
  });

  test("the log has one line per request and no secret", async () => {
    const token = await site.signIn("alice", PASSWORD);
    await site.request("/api/app/clicker?x=1", { token });
    writeFileSync(path.join(releases, "olvane-log.zip"), "PK 12 bytes");
    await site.request("/telechargements/olvane-log.zip");
    // A streamed file's line is written once the last byte is out, which may be
    // just after the client has it.
    const fileLine = / GET \/telechargements\/olvane-log\.zip 200 11B /;
    for (let waited = 0; waited < 2000 && !fileLine.test(site.log()); waited += 20) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const lines = site.log().trim().split("\n");
    assert.ok(lines.some((l) => / GET \/api\/app\/clicker 200 \d+B /.test(l)));
    assert.ok(
      lines.some((l) => fileLine.test(l)),
      "a streamed file is logged with its size",
    );
    assert.ok(lines.every((l) => /^\S+Z 127\.0\.0\.1 [A-Z]+ \S+ \d{3} \d+B [\d.]+ms$/.test(l)));
    assert.ok(!site.log().includes(token));
    assert.ok(!site.log().includes(PASSWORD));
  });
});

describe("maintainer commands", () => {
  /** @type {import("./harness.mjs").RunningSite} */
  let site;
  before(async () => {
    site = await startSite({ accounts: [{ name: "bob", password: PASSWORD }] });
  });
  after(async () => {
    await site.stop();
    site.cleanup();
  });

  test("a new password ends the account's sign-ins", async () => {
    const token = await site.signIn("bob", PASSWORD);
    const changed = await maintain(site.database, ["set-password", "bob"], "nouveau-mot\n");
    assert.equal(changed.code, 0, changed.err);
    assert.equal((await site.request("/api/app/clicker", { token })).status, 401);
    assert.ok(await site.signIn("bob", "nouveau-mot"));
    const missing = await maintain(site.database, ["set-password", "nobody"], "nouveau-mot\n");
    assert.equal(missing.code, 1);
  });

  test("maintainer commands meeting on a new database all succeed", async () => {
    const database = path.join(site.dir, "shared.db");
    const names = ["ana", "ben", "cyd", "dan", "eve", "fox"];
    const results = await Promise.all(
      names.map((name) => maintain(database, ["create-account", name], `${PASSWORD}\n`)),
    );
    for (const result of results) assert.equal(result.code, 0, result.err);
    const shared = await startSite({ dir: site.dir, database });
    try {
      for (const name of names) assert.ok(await shared.signIn(name, PASSWORD), name);
    } finally {
      await shared.stop();
    }
  });

  test("a leaderboard reset is echoed as resetAt until the game sends it back", async () => {
    const token = await site.signIn("bob", "nouveau-mot");
    const post = (/** @type {number} */ total, /** @type {number} */ seenReset) =>
      site.request("/api/app/clicker", { method: "POST", token, body: json({ total, seenReset }) });
    assert.equal((await post(100, 0)).json().resetAt, undefined);
    const reset = await maintain(site.database, ["reset-leaderboard"]);
    assert.equal(reset.code, 0);
    const resetAt = Number(/reset at (\d+)/.exec(reset.out)?.[1]);
    const unseen = (await post(300, 0)).json();
    assert.equal(unseen.resetAt, resetAt);
    assert.equal(unseen.score, 0);
    const seen = (await post(500, resetAt)).json();
    assert.equal(seen.resetAt, undefined);
    assert.equal(seen.score, 200);
  });

  test("a backup taken while serving opens as a site of its own", async () => {
    const copy = path.join(site.dir, "copy.db");
    const backup = await maintain(site.database, ["backup", copy]);
    assert.equal(backup.code, 0, backup.err);
    const restored = await startSite({ dir: site.dir, database: copy });
    try {
      assert.ok(await restored.signIn("bob", "nouveau-mot"));
    } finally {
      await restored.stop();
      restored.cleanup();
    }
  });

  test("--help tells everything and SIGTERM ends the server with 0", async () => {
    const help = await maintain(site.database, ["--help"]);
    assert.equal(help.code, 0);
    for (const word of ["serve", "create-account", "reset-leaderboard", "backup", "--origin"]) {
      assert.ok(help.out.includes(word), word);
    }
    const refused = await maintain(site.database, ["serve", "--address", "0.0.0.0"]);
    assert.equal(refused.code, 2);
    assert.match(refused.err, /loopback/);
    const other = await startSite({ dir: site.dir, database: path.join(site.dir, "other.db") });
    assert.equal(await other.stop(), 0);
  });
});

describe("the site over HTTPS", () => {
  /** @type {import("./harness.mjs").RunningSite} */
  let site;
  before(async () => {
    site = await startSite({ https: true, accounts: [{ name: "carol", password: PASSWORD }] });
  });
  after(async () => {
    await site.stop();
    site.cleanup();
  });

  test("a client trusting the test authority signs in and posts", async () => {
    assert.match(site.url, /^https:\/\/127\.0\.0\.1:\d+$/);
    const token = await site.signIn("carol", PASSWORD);
    const posted = await site.request("/api/app/clicker", {
      method: "POST",
      token,
      body: json({ total: 77, seenReset: 0 }),
    });
    assert.equal(posted.json().total, 77);
    assert.equal((await site.request("/telechargements/maj.json")).status, 204);
  });

  test("a client that does not trust it is refused by its own check", async () => {
    await assert.rejects(
      request(site.url, "/", { ca: null }),
      /self-signed|unable to verify|certificate/,
    );
  });
});

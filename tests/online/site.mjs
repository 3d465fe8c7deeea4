// The real account site for the online tests: `olvane-site` started on a free
// loopback port with a database in a temporary folder, accounts made with its
// maintainer commands, and the page built against it and served beside it.
import { spawn, execFile } from "node:child_process";
import { mkdtemp, rm, writeFile, mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { createInterface } from "node:readline";

const run = promisify(execFile);

/** The site program; a missing one fails the tests rather than skipping them. */
export const SITE = resolve(process.env.OLVANE_SITE ?? "build/site/olvane-site");
export const SITE_NAME = "Olvane Test";

/**
 * A one-pixel PNG, for avatars the site serves from its files folder.
 */
const PIXEL = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
  "base64",
);

/**
 * @typedef {object} RunningSite
 * @property {string} url base address, http://127.0.0.1:PORT
 * @property {string} folder
 * @property {() => Promise<void>} stop
 * @property {() => Promise<void>} start again, on the same port and database
 */

/**
 * Runs a maintainer command on the site's database; the password, when given, goes
 * on standard input as a person would type it.
 * @param {string} database
 * @param {string[]} args
 * @param {string} [password]
 */
export function siteCommand(database, args, password) {
  return new Promise((done, fail) => {
    const child = execFile(SITE, [...args, "--database", database], (error, stdout, stderr) =>
      error ? fail(new Error(`olvane-site ${args[0]}: ${stderr || error.message}`)) : done(stdout),
    );
    child.stdin?.end(password === undefined ? "" : `${password}\n`);
  });
}

/**
 * Starts the site for a page served at `origin`.
 * @param {string} origin the page's origin, the only one the site lets call it
 */
export async function startSite(origin) {
  const folder = await mkdtemp(join(tmpdir(), "olvane-site-"));
  const files = join(folder, "files");
  await mkdir(files);
  await writeFile(join(files, "pixel.png"), PIXEL);
  const database = join(folder, "site.db");
  /** @type {import("node:child_process").ChildProcess | null} */
  let child = null;
  let port = "0";

  async function start() {
    const args = ["serve", "--database", database, "--port", port, "--origin", origin];
    const proc = spawn(SITE, [...args, "--files", files, "--quiet"], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    child = proc;
    const lines = createInterface({
      input: /** @type {import("node:stream").Readable} */ (proc.stdout),
    });
    const first = await new Promise((done, fail) => {
      proc.once("exit", (code) => fail(new Error(`olvane-site exited with ${code}`)));
      proc.once("error", fail);
      lines.once("line", done);
    });
    const match = /^listening on (http:\/\/127\.0\.0\.1:(\d+))$/.exec(String(first));
    if (!match) throw new Error(`olvane-site said: ${first}`);
    port = match[2];
    return match[1];
  }

  const url = await start();
  return {
    url,
    folder,
    database,
    async stop() {
      const proc = child;
      if (!proc || proc.exitCode !== null) return;
      await new Promise((done) => {
        proc.once("exit", done);
        proc.kill("SIGTERM");
      });
    },
    start: async () => void (await start()),
    async close() {
      await this.stop();
      await rm(folder, { recursive: true, force: true });
    },
    /**
     * @param {string} name
     * @param {string} password
     * @param {{ displayName?: string, avatar?: string }} [profile]
     */
    async account(name, password, profile = {}) {
      const extra = [];
      if (profile.displayName !== undefined) extra.push("--display-name", profile.displayName);
      if (profile.avatar !== undefined) extra.push("--avatar", profile.avatar);
      await siteCommand(database, ["create-account", name, ...extra], password);
    },
    /** Resets the leaderboard and gives the moment the site recorded. */
    async resetLeaderboard() {
      const said = await siteCommand(database, ["reset-leaderboard"]);
      const moment = /reset at (\d+)/.exec(said);
      if (!moment) throw new Error(`olvane-site reset-leaderboard said: ${said}`);
      return Number(moment[1]);
    },
    /**
     * Calls the site as another client would (no browser, no origin).
     * @param {string} path
     * @param {{ method?: string, token?: string, body?: unknown }} [options]
     */
    async call(path, { method = "GET", token, body } = {}) {
      /** @type {Record<string, string>} */
      const headers = { "Content-Type": "application/json" };
      if (token) headers.Authorization = `Bearer ${token}`;
      const answer = await fetch(url + path, {
        method,
        headers,
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await answer.text();
      return { status: answer.status, body: text ? JSON.parse(text) : undefined };
    },
    /** A sign-in's token, as the game would get it. @param {string} name @param {string} password */
    async token(name, password) {
      const { status, body } = await this.call("/api/app/login", {
        method: "POST",
        body: { username: name, password },
      });
      if (status !== 200) throw new Error(`sign-in of ${name}: ${status}`);
      return /** @type {string} */ (body.token);
    },
  };
}

/**
 * Bundles the page against a site, as the build does with the CMake options.
 * @param {string} out
 * @param {string} apiUrl
 */
export async function buildPage(out, apiUrl) {
  await run(process.execPath, [
    "tools/build-page.mjs",
    "--out",
    out,
    "--api-url",
    apiUrl,
    "--site-name",
    SITE_NAME,
  ]);
}

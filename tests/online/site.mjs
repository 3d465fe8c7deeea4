// The real account site for the online tests, started through the site's own test
// harness with a picture among its files, and the page built against it.
import { execFile } from "node:child_process";
import { mkdtemp, rm, writeFile, mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import {
  createAccounts,
  maintain,
  startSite as startRealSite,
} from "../../site/tests/e2e/harness.mjs";

const run = promisify(execFile);

export const SITE_NAME = "Olvane Test";

/** A one-pixel PNG, for avatars the site serves from its files folder. */
const PIXEL = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
  "base64",
);

/**
 * Starts the site for a page served at `origin`, the only origin it lets call it.
 * @param {string} origin
 */
export async function startSite(origin) {
  const dir = await mkdtemp(join(tmpdir(), "olvane-site-"));
  const files = join(dir, "files");
  await mkdir(files);
  await writeFile(join(files, "pixel.png"), PIXEL);
  const site = await startRealSite({ dir, files, origins: [origin], args: ["--quiet"] });
  return {
    ...site,
    async close() {
      await site.stop();
      await rm(dir, { recursive: true, force: true });
    },
    /**
     * @param {string} name
     * @param {string} password
     * @param {{ displayName?: string, avatar?: string }} [profile]
     */
    account: (name, password, profile = {}) =>
      createAccounts(site.database, [{ name, password, ...profile }]),
    /** Resets the leaderboard and gives the moment the site recorded. */
    async resetLeaderboard() {
      const said = await maintain(site.database, ["reset-leaderboard"]);
      const moment = /reset at (\d+)/.exec(said.out);
      if (!moment) throw new Error(`olvane-site reset-leaderboard said: ${said.out}${said.err}`);
      return Number(moment[1]);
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

// The page the site serves: a phone's browser offers to install it; after one
// visit it starts and plays with no network, saves on the phone, and takes a new
// release at the next start, never in the middle of a game. And its files as they
// leave the site.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { execFile } from "node:child_process";
import { mkdtemp, readFile, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { request } from "node:http";
import { join } from "node:path";
import { promisify } from "node:util";
import { CHROMIUM, CHROMIUM_ARGS } from "../page/browser.mjs";
import { PHONES, shownOlvane, startPhoneSite, tap } from "./phone.mjs";

/** @type {Awaited<ReturnType<typeof startPhoneSite>>} */
let phones;
before(async () => {
  phones = await startPhoneSite();
});
after(() => phones.close());

/**
 * Waits, ten seconds at most, until a check run in the page (which may wait on
 * promises) holds.
 * @param {import("playwright-core").Page} page
 * @param {(argument: string) => Promise<boolean>} check
 * @param {string} [argument]
 */
async function until(page, check, argument = "") {
  for (let tries = 0; tries < 100; tries++) {
    if (await page.evaluate(check, argument)) return;
    await page.waitForTimeout(100);
  }
  assert.fail(`never held: ${check}`);
}

/**
 * Waits until the service worker keeps this release and answers for the page.
 * @param {import("playwright-core").Page} page
 */
const keptForOffline = (page) =>
  until(page, async () => {
    await navigator.serviceWorker.ready;
    return navigator.serviceWorker.controller !== null;
  });

/**
 * The release a page runs: its script's content-addressed name.
 * @param {import("playwright-core").Page} page
 */
const runningRelease = (page) =>
  page.evaluate(() => document.querySelector("script[src]")?.getAttribute("src"));

test("a phone's browser offers to install the game, under its French name", async () => {
  // A profile of its own: a browser offers no installation in a private window.
  const profile = await mkdtemp(join(tmpdir(), "olvane-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    args: CHROMIUM_ARGS,
    viewport: PHONES.large,
    isMobile: true,
    hasTouch: true,
  });
  try {
    const page = await context.newPage();
    await page.goto(phones.address);
    await keptForOffline(page);
    const browser = await context.newCDPSession(page);
    const { installabilityErrors } = await browser.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const { data } = await browser.send("Page.getAppManifest");
    const manifest = JSON.parse(data ?? "{}");
    assert.deepEqual(
      [manifest.name, manifest.lang, manifest.display, manifest.start_url],
      ["Olvane", "fr", "standalone", "./"],
    );
  } finally {
    await context.close();
    await rm(profile, { recursive: true, force: true });
  }
});

test("after one visit the game starts with no network, plays and saves", async () => {
  const { page, context, errors } = await phones.open({ record: { olvane: 5, clicks: 5 } });
  await keptForOffline(page);
  await context.setOffline(true);
  await page.reload();
  await page.waitForSelector("#card");
  for (let i = 0; i < 5; i++) await tap(page, "#card");
  await page.waitForTimeout(700);
  assert.ok((await shownOlvane(page)) >= 10);
  const saved = JSON.parse((await page.evaluate(() => localStorage.getItem("olvaneSave"))) ?? "");
  assert.equal(saved.clicks, 10);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a new release is taken at the next start, never in the middle of a game", async () => {
  const { page, context, errors } = await phones.open({ record: { olvane: 5 } });
  await keptForOffline(page);
  const first = await runningRelease(page);

  // The site gets a new release: another build of the page, another name inside.
  const next = join(phones.game, "..", "next");
  await promisify(execFile)(process.execPath, [
    "tools/build-page.mjs",
    "--for-site",
    "--site-name=Olvane Suivant",
    "--icons=build/icons",
    `--out=${next}`,
  ]);
  for (const name of await readdir(phones.game)) await rm(join(phones.game, name));
  for (const name of await readdir(next)) {
    await promisify(execFile)("cp", [join(next, name), phones.game]);
  }
  const nextScript = /olvane\.[0-9a-f]{10}\.js/.exec(
    await readFile(join(next, "index.html"), "utf8"),
  );
  assert.ok(nextScript && nextScript[0] !== first);

  // The game going on is not reloaded; the start after the release is the old one,
  // kept, while the new one is fetched; the one after that is the new one.
  await page.reload();
  assert.equal(await runningRelease(page), first);
  await page.evaluate(() => Object.assign(window, { __stillHere: true }));
  // The new release is kept, and the old one let go once the new one took over.
  await until(
    page,
    async (name) => {
      const keys = await caches.keys();
      return keys.length === 1 && Boolean(await (await caches.open(keys[0])).match(name));
    },
    nextScript[0],
  );
  assert.equal(await page.evaluate(() => "__stillHere" in window), true, "no reload mid-game");
  await page.reload();
  assert.equal(await runningRelease(page), nextScript[0]);
  await tap(page, "#card");
  assert.deepEqual(errors, []);
  await context.close();
});

/**
 * One raw answer from the site, as it leaves it.
 * @param {string} address
 * @param {Record<string, string>} headers
 * @returns {Promise<{ status: number, headers: import("node:http").IncomingHttpHeaders, body: Buffer }>}
 */
const fetchRaw = (address, headers) =>
  new Promise((answer, fail) => {
    request(address, { headers }, (response) => {
      const parts = /** @type {Buffer[]} */ ([]);
      response.on("data", (part) => parts.push(part));
      response.on("end", () =>
        answer({
          status: response.statusCode ?? 0,
          headers: response.headers,
          body: Buffer.concat(parts),
        }),
      );
    })
      .on("error", fail)
      .end();
  });

test("each file leaves the site in the form asked for, byte for byte, and the home page links to the game", async () => {
  const names = await readdir(phones.game);
  const script = /** @type {string} */ (
    names.find((name) => /^olvane\.[0-9a-f]{10}\.js$/.test(name))
  );
  for (const [name, asked, form] of [
    ["", "gzip, deflate, br", ".br"],
    [script, "gzip", ".gz"],
    [script, "", ""],
  ]) {
    const sent = await fetchRaw(`${phones.address}${name}`, { "accept-encoding": asked });
    assert.equal(sent.status, 200);
    const file = join(phones.game, (name || "index.html") + form);
    assert.ok(sent.body.equals(await readFile(file)), `${name} ${asked}`);
    assert.equal(
      sent.headers["content-encoding"],
      form ? { ".br": "br", ".gz": "gzip" }[form] : undefined,
    );
  }
  const home = await fetchRaw(`${phones.site.url}/`, {});
  assert.match(
    home.body.toString(),
    /<a class="lien" href="\/jouer\/">Jouer dans ton navigateur<\/a>/,
  );
});

// The whole update path with the real program under Xvfb and openbox (run through
// with-display.sh): the real account site serves, over HTTPS certified by an
// authority made for the run, releases that the maker's own command
// (tools/release.sh) publishes and signs with a minisign key made for the run.
// The program takes that site, key and authority from the test variables it
// reads under --automation only. Each game plays from its own copy of the
// program, which the update replaces.
import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readlinkSync, rmSync, writeFileSync } from "node:fs";
import { createServer as createHttpsServer } from "node:https";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { crc32 } from "node:zlib";
import { startSite } from "../../../site/tests/e2e/harness.mjs";
import { OLVANE, endProcess, exitCodes, makeHome, processesRunning, startGame, stopAll, waitFor } from "./driver.mjs";

const RELEASE_TOOL = new URL("../../../tools/release.sh", import.meta.url).pathname;
const BUILT_VERSION = execFileSync(OLVANE, ["--version"], { encoding: "utf8" }).trim().replace(/^Olvane /, "");
// The games of these tests believe they run an older version than the build,
// so the build itself can be the release they find.
const OLDER_VERSION = "0.0.1";
const NOTES = "Des fonds plus doux.";

/** @type {string} */
let work;
/** @type {string} */
let releases;
/** @type {Awaited<ReturnType<typeof startSite>>} */
let site;
/** @type {Record<string, string>} */
let testSettings;

before(async () => {
  work = mkdtempSync(join(tmpdir(), "olvane-update-"));
  releases = join(work, "releases");
  mkdirSync(releases);
  execFileSync("minisign", ["-G", "-W", "-p", join(work, "release.pub"), "-s", join(work, "release.key")]);
  site = await startSite({ https: true, releases });
  testSettings = {
    OLVANE_TEST_SITE_URL: site.url,
    OLVANE_TEST_RELEASE_PUBLIC_KEY: readFileSync(join(work, "release.pub")).toString("base64"),
    OLVANE_TEST_AUTHORITY: /** @type {string} */ (site.caFile),
    OLVANE_TEST_VERSION: OLDER_VERSION,
  };
});

after(async () => {
  await site?.stop();
  site?.cleanup();
  if (work) rmSync(work, { recursive: true, force: true });
});

// A test that fails half-way leaves no window behind for the next one.
afterEach(stopAll);

/**
 * Publishes `program` as the build's version with the maker's release command.
 * @param {string} program
 */
function publish(program) {
  execFileSync(RELEASE_TOOL, [BUILT_VERSION, releases, "--notes", NOTES, "--program", program], {
    env: { ...process.env, OLVANE_SITE_URL: site.url, OLVANE_RELEASE_KEY: join(work, "release.key") },
    stdio: "ignore",
  });
  return join(releases, `olvane-${BUILT_VERSION}-linux-${process.arch === "arm64" ? "aarch64" : "x86_64"}.zip`);
}

/**
 * Changes every platform's entry of the published manifest.
 * @param {(platform: { url: string, signature: string }) => void} change
 */
function editManifest(change) {
  const file = join(releases, "maj.json");
  const manifest = JSON.parse(readFileSync(file, "utf8"));
  for (const platform of Object.values(manifest.platforms)) change(platform);
  writeFileSync(file, JSON.stringify(manifest));
}

/**
 * Puts `bytes` in place of the package at `zip` and signs them with the release
 * key as the release command does, trusted comment and all.
 * @param {string} zip
 * @param {Buffer} bytes
 */
function signInPlace(zip, bytes) {
  writeFileSync(zip, bytes);
  const comment = `version:${BUILT_VERSION}\tfile:${basename(zip)}`;
  execFileSync("minisign", ["-S", "-s", join(work, "release.key"), "-m", zip, "-x", `${zip}.minisig`, "-t", comment], {
    stdio: "ignore",
  });
  const signature = readFileSync(`${zip}.minisig`).toString("base64");
  editManifest((platform) => (platform.signature = signature));
}

/**
 * A ZIP archive of one entry stored as is, whose local header and central
 * directory both claim `claimed` bytes for `content`, in ZIP64 fields as an
 * archive that large would carry them.
 * @param {string} name
 * @param {Buffer} content
 * @param {bigint} claimed
 */
function zipClaiming(name, content, claimed) {
  const extra = Buffer.alloc(20);
  extra.writeUInt16LE(0x0001, 0); // ZIP64 extended information: both sizes
  extra.writeUInt16LE(16, 2);
  extra.writeBigUInt64LE(claimed, 4);
  extra.writeBigUInt64LE(BigInt(content.length), 12);
  const nameBytes = Buffer.from(name);
  // The local header and the central directory alike, from the version needed
  // to the extra field's length: stored, 1980-01-01, sizes in the extra field.
  const common = Buffer.alloc(26);
  common.writeUInt16LE(45, 0);
  common.writeUInt16LE(0x21, 8);
  common.writeUInt32LE(crc32(content), 10);
  common.writeUInt32LE(0xffffffff, 14);
  common.writeUInt32LE(0xffffffff, 18);
  common.writeUInt16LE(nameBytes.length, 22);
  common.writeUInt16LE(extra.length, 24);
  const local = Buffer.concat([Buffer.from([0x50, 0x4b, 0x03, 0x04]), common, nameBytes, extra, content]);
  const central = Buffer.concat([
    Buffer.from([0x50, 0x4b, 0x01, 0x02, 0x1e, 0x03]),
    common,
    Buffer.alloc(14), // comment, disk, attributes, the local header at offset 0
    nameBytes,
    extra,
  ]);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(1, 8);
  end.writeUInt16LE(1, 10);
  end.writeUInt32LE(central.length, 12);
  end.writeUInt32LE(local.length, 16);
  return Buffer.concat([local, central, end]);
}

/**
 * A player's installation in a folder of its own: the build, with a few bytes
 * after it so that the program the update replaces can be told from the new one.
 */
function installOldProgram() {
  const folder = mkdtempSync(join(work, "installed-"));
  const program = join(folder, "olvane");
  copyFileSync(OLVANE, program);
  writeFileSync(program, "\nolvane: the version before the update\n", { flag: "a" });
  return { program, before: readFileSync(program) };
}

/** @param {Awaited<ReturnType<typeof startGame>>} game */
async function bannerOf(game) {
  return game.run(`const maj = document.getElementById("maj");
    return { shown: maj.classList.contains("on"), text: document.getElementById("majd").textContent,
      installable: !document.getElementById("majok").disabled, later: !document.getElementById("majnon").hidden };`);
}

/**
 * Starts a game and waits for its first check, soon after start, to show the
 * banner; keeps every text the banner shows from then on in the page.
 * @param {ReturnType<typeof makeHome>} home
 */
async function gameWithBanner(home) {
  const game = await startGame(home);
  await waitFor(async () => (await bannerOf(game)).shown, "the update banner", 20000);
  await game.run(`window.majTextes = [];
    const texte = document.getElementById("majd");
    // Several texts may come in one task: each one is a text node of its own.
    new MutationObserver((records) => {
      for (const record of records) for (const node of record.addedNodes) window.majTextes.push(node.textContent);
    }).observe(texte, { childList: true });
    return true;`);
  return game;
}

/**
 * Asks for the install, waits for it to fail, and checks that the banner says so
 * with `text` and still offers the install and «plus tard».
 * @param {Awaited<ReturnType<typeof startGame>>} game
 * @param {string} text
 */
async function installFails(game, text) {
  await game.run(`document.getElementById("majok").click(); return true;`);
  await waitFor(async () => (await bannerOf(game)).text.startsWith("Echec"), "the failure", 30000);
  assert.deepEqual(await bannerOf(game), { shown: true, text, installable: true, later: true });
}

/** @param {string} text */
const manifestRequests = (text) => text.split("\n").filter((line) => line.includes("/telechargements/maj.json")).length;

test("a running game finds the release, installs it with progress and comes back as the new version with its save", async () => {
  publish(OLVANE);
  const installed = installOldProgram();
  const home = makeHome({ program: installed.program, env: testSettings });
  const game = await gameWithBanner(home);
  assert.deepEqual(await bannerOf(game), {
    shown: true,
    text: `Version ${BUILT_VERSION} prete a installer. ${NOTES}`,
    installable: true,
    later: true,
  });
  const saved = await game.run(`localStorage.setItem("olvaneAvantMaj", "gardé");
    for (let i = 0; i < 100 && !localStorage.getItem("olvaneSave"); i++) await new Promise((ok) => setTimeout(ok, 100));
    return JSON.parse(localStorage.getItem("olvaneSave"));`);

  await game.run(`document.getElementById("majok").click(); return true;`);
  /** @type {string[]} */
  let texts = [];
  await waitFor(async () => {
    const seen = await game.run("return window.majTextes;").catch(() => null);
    if (Array.isArray(seen)) texts = seen;
    return texts.includes("Installation…") || exitCodes(home).length > 0;
  }, "the download to finish", 30000);
  assert.equal(texts[0], "Telechargement…", texts.join(" | "));
  const percents = texts.slice(1, -1).map((text) => /^Telechargement (\d+) %$/.exec(text)?.[1]);
  assert.ok(percents.length > 0 && percents.every(Boolean), texts.join(" | "));
  assert.equal(percents.at(-1), "100");
  assert.equal(texts.at(-1), "Installation…");

  // The new program passes its self-check, then the game starts it in its place.
  await waitFor(() => exitCodes(home).length === 1, "the old game to end", 60000);
  assert.deepEqual(exitCodes(home), ["0"]);
  const successor = await waitFor(() => processesRunning([installed.program, "--automation"])[0], "the new game");
  assert.equal(readlinkSync(`/proc/${successor}/exe`), installed.program);
  assert.ok(readFileSync(installed.program).equals(readFileSync(OLVANE)), "the release is in place");
  assert.ok(readFileSync(installed.program + ".previous").equals(installed.before), "the old one is kept");
  assert.equal(execFileSync(installed.program, ["--version"], { encoding: "utf8" }), `Olvane ${BUILT_VERSION}\n`);
  await game.stop();
  await endProcess(successor, "the new game to end");

  // Started again without the older version it was told it ran: it is the
  // release, up to date, with the player's save.
  home.env = Object.fromEntries(Object.entries(testSettings).filter(([name]) => name !== "OLVANE_TEST_VERSION"));
  const again = await startGame(home);
  /** @type {{ marker: string, save: { total: number }, check: unknown }} */
  const found = await again.run(`return { marker: localStorage.getItem("olvaneAvantMaj"),
    save: JSON.parse(localStorage.getItem("olvaneSave")), check: (await hostBridge.updater.check()) ?? null };`);
  assert.equal(found.marker, "gardé");
  assert.ok(found.save.total >= saved.total, `${found.save.total} < ${saved.total}`);
  assert.equal(found.check, null);
});

test("a tampered package fails its signature, the game plays on, and «plus tard» puts the banner away", async () => {
  const zip = publish(OLVANE);
  const tampered = readFileSync(zip);
  tampered[tampered.length >> 1] ^= 0x01;
  writeFileSync(zip, tampered);
  const installed = installOldProgram();
  const home = makeHome({ program: installed.program, env: testSettings });
  const checksBefore = manifestRequests(site.log());
  const game = await gameWithBanner(home);

  await installFails(game, "Echec : The signature verification failed");
  assert.ok(readFileSync(installed.program).equals(installed.before), "nothing was installed");
  assert.equal(existsSync(installed.program + ".previous"), false);
  // Still playing: the card answers and the game saves.
  const playing = await game.run(`const total = () => JSON.parse(localStorage.getItem("olvaneSave")).total;
    const before = total();
    const card = document.getElementById("card");
    for (let i = 0; i < 3; i++) card.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
    await new Promise((ok) => setTimeout(ok, 700));
    return total() > before;`);
  assert.equal(playing, true);
  assert.deepEqual(exitCodes(home), []);

  await game.run(`document.getElementById("majnon").click(); return true;`);
  assert.equal((await bannerOf(game)).shown, false);
  // One check found the release; the periodic checks stop once one is found
  // (the page's own tests run that clock).
  assert.equal(manifestRequests(site.log()) - checksBefore, 1);
});

test("a release that cannot start is rolled back and the game plays on", async () => {
  const broken = join(work, "broken-olvane");
  writeFileSync(broken, `#!/bin/sh\n[ "$1" = --version ] && echo "Olvane ${BUILT_VERSION}" && exit 0\nexit 1\n`, {
    mode: 0o755,
  });
  publish(broken);
  const installed = installOldProgram();
  const home = makeHome({ program: installed.program, env: testSettings });
  const game = await gameWithBanner(home);

  await installFails(game, "Echec : la nouvelle version ne démarre pas, la version précédente est remise en place.");
  assert.ok(readFileSync(installed.program).equals(installed.before), "the old program is back");
  assert.equal(await game.run("return document.readyState;"), "complete");
  assert.deepEqual(exitCodes(home), []);
});

test("a game closed while its check hangs ends at once with 0", async () => {
  // A site that takes the connection and never answers: the check waits for it.
  /** @type {import("node:net").Socket[]} */
  const connections = [];
  const silent = createServer((socket) => connections.push(socket));
  await new Promise((ok) => silent.listen(0, "127.0.0.1", () => ok(undefined)));
  const address = /** @type {import("node:net").AddressInfo} */ (silent.address());
  try {
    const home = makeHome({
      env: { ...testSettings, OLVANE_TEST_SITE_URL: `https://127.0.0.1:${address.port}` },
    });
    const game = await startGame(home);
    await waitFor(() => connections.length > 0, "the check to reach the site", 20000);
    await game.last("hostBridge.window.close(); return true;");
    await waitFor(() => exitCodes(home).length === 1, "the game to end", 10000);
    assert.deepEqual(exitCodes(home), ["0"]);
  } finally {
    for (const socket of connections) socket.destroy();
    silent.close();
  }
});

test("a download that stalls fails after the stall limit; tried again, a signed program claiming 2^62 bytes is refused; the game plays on", async () => {
  const zip = publish(OLVANE);
  signInPlace(zip, zipClaiming("olvane", Buffer.from("#!/bin/sh\nexit 0\n"), 2n ** 62n));
  const lying = readFileSync(zip);
  // The first request gets half the package, then nothing; the next ones get it whole.
  /** @type {import("node:http").ServerResponse[]} */
  const requests = [];
  const server = createHttpsServer(
    { key: readFileSync(join(site.dir, "server.key")), cert: readFileSync(join(site.dir, "server.pem")) },
    (request, response) => {
      requests.push(response);
      response.writeHead(200, { "Content-Type": "application/zip", "Content-Length": lying.length });
      if (requests.length === 1) response.write(lying.subarray(0, lying.length >> 1));
      else response.end(lying);
    },
  );
  await new Promise((ok) => server.listen(0, "127.0.0.1", () => ok(undefined)));
  const address = /** @type {import("node:net").AddressInfo} */ (server.address());
  editManifest((platform) => (platform.url = `https://127.0.0.1:${address.port}/${basename(zip)}`));
  try {
    const installed = installOldProgram();
    const home = makeHome({
      program: installed.program,
      env: { ...testSettings, OLVANE_TEST_STALL_LIMIT_MS: "1000" },
    });
    const game = await gameWithBanner(home);

    await installFails(game, "Echec : the server sent nothing for 1000 ms");
    /** @type {string[]} */
    const texts = await game.run("return window.majTextes;");
    assert.deepEqual(texts.slice(-2), ["Telechargement 50 %", "Echec : the server sent nothing for 1000 ms"], texts.join(" | "));

    await game.run(`document.getElementById("majok").click(); return true;`);
    await waitFor(() => requests.length === 2, "the second try to reach the server");
    await waitFor(async () => (await bannerOf(game)).installable, "the second try to end", 30000);
    assert.deepEqual(await bannerOf(game), {
      shown: true,
      text: "Echec : the package's program is larger than the updater accepts (268435456 bytes)",
      installable: true,
      later: true,
    });
    assert.ok(readFileSync(installed.program).equals(installed.before), "nothing was installed");
    assert.equal(await game.run("return document.readyState;"), "complete");
    assert.deepEqual(exitCodes(home), []);

    await game.run(`document.getElementById("majnon").click(); return true;`);
    assert.equal((await bannerOf(game)).shown, false);
  } finally {
    for (const response of requests) response.destroy();
    server.closeAllConnections();
    server.close();
  }
});

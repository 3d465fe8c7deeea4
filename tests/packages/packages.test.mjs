// The Debian packages as players and site maintainers get them: made from this
// build by tools/packages.sh, checked by Debian's own tools, installed with apt on
// this machine, started, and removed again. It changes the machine it runs on
// (as root, a disposable test machine): it purges both packages before it starts
// and when it ends. Runs under with-display.sh for the game's window.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import {
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { request, startSite } from "../../site/tests/e2e/harness.mjs";
import {
  makeHome,
  processesRunning,
  startGame,
  stopAll,
  waitFor,
} from "../../shell/host/tests/driver.mjs";

const ROOT = new URL("../..", import.meta.url).pathname;
const BUILD = process.env.OLVANE_BUILD_DIR ?? join(ROOT, "build");
const VERSION = JSON.parse(readFileSync(join(ROOT, "package.json"), "utf8")).version;
// Debian ranks "~" below the release, as a semantic pre-release ranks.
const DEB_VERSION = VERSION.replace(/^(\d+\.\d+\.\d+)-/, "$1~");
const ARCH = execFileSync("dpkg", ["--print-architecture"], { encoding: "utf8" }).trim();

const UNIT = "/lib/systemd/system/olvane-site.service";
const SETTINGS = "/etc/olvane-site/olvane-site.conf";
const DATA = "/var/lib/olvane-site";
const DATABASE = `${DATA}/olvane-site.db`;

const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256];
const GAME_FILES = [
  "/usr/bin/olvane",
  "/usr/share/applications/olvane.desktop",
  ...ICON_SIZES.map((size) => `/usr/share/icons/hicolor/${size}x${size}/apps/olvane.png`),
  "/usr/share/icons/hicolor/scalable/apps/olvane.svg",
  "/usr/share/metainfo/fr.olvane.clicks.metainfo.xml",
  "/usr/share/man/man6/olvane.6.gz",
  "/usr/share/doc/olvane/copyright",
  "/usr/share/doc/olvane/changelog.gz",
  "/usr/share/lintian/overrides/olvane",
];
const SITE_FILES = [
  "/usr/bin/olvane-site",
  SETTINGS,
  UNIT,
  "/usr/share/man/man8/olvane-site.8.gz",
  "/usr/share/doc/olvane-site/copyright",
  "/usr/share/doc/olvane-site/changelog.gz",
  // The game for browsers, as the build made it (its names carry their content's hash).
  ...readdirSync(join(BUILD, "page-site")).map((name) => `/usr/share/olvane-site/jouer/${name}`),
];

/** @type {string} */
let work;
/** @type {{ game: string, site: string }} */
let debs;

/**
 * Runs a command and gives its standard output; a failure carries its output.
 * @param {string} command
 * @param {string[]} args
 * @param {import("node:child_process").ExecFileSyncOptions} [options]
 */
function run(command, args, options = {}) {
  try {
    return String(execFileSync(command, args, { encoding: "utf8", stdio: "pipe", ...options }));
  } catch (error) {
    const failed = /** @type {{ stdout?: string, stderr?: string }} */ (error);
    throw new Error(
      `${command} ${args.join(" ")} failed:\n${failed.stdout ?? ""}${failed.stderr ?? ""}`,
    );
  }
}

/** apt-get as a maintainer runs it, waiting for another apt to finish. @param {string[]} args */
const apt = (...args) =>
  run("apt-get", ["-y", "-q", "-o", "DPkg::Lock::Timeout=600", ...args], {
    env: { ...process.env, DEBIAN_FRONTEND: "noninteractive" },
  });

/**
 * What dpkg knows of a package: "installed", "config-files", "not-installed"...,
 * or "unknown" when it never heard of it.
 * @param {string} name
 */
function statusOf(name) {
  try {
    return execFileSync("dpkg-query", ["-W", "-f=${db:Status-Status}", name], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    }).trim();
  } catch {
    return "unknown";
  }
}

/** @param {string} name */
const gone = (name) => ["unknown", "not-installed"].includes(statusOf(name));

function purgeBoth() {
  const present = ["olvane", "olvane-site"].filter((name) => !gone(name));
  if (present.length) apt("purge", ...present);
}

/**
 * Every file or folder with "olvane" in its name where packages install or keep
 * things (the administrator's /usr/local aside).
 */
function traces() {
  const out = run("find", [
    "/usr",
    "/etc",
    "/var/lib",
    "/opt",
    "-xdev",
    "-path",
    "/usr/local",
    "-prune",
    "-o",
    "-name",
    "*olvane*",
    "-print",
  ]);
  return out.split("\n").filter(Boolean).sort();
}

/** The regular files a package holds, as absolute paths. @param {string} deb */
function filesOf(deb) {
  return run("dpkg-deb", ["--contents", deb])
    .split("\n")
    .filter((line) => line.startsWith("-"))
    .map((line) => line.slice(line.indexOf("./") + 1))
    .sort();
}

/** @param {string} deb @param {string} field */
const field = (deb, field) => run("dpkg-deb", ["--field", deb, field]).trim();

/** One file of a package, unpacked into `work`. @param {string} deb @param {string} path */
function extract(deb, path) {
  const into = mkdtempSync(join(work, "unpacked-"));
  run("dpkg-deb", ["--extract", deb, into]);
  return join(into, path);
}

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", () => done(undefined)));
  const address = /** @type {import("node:net").AddressInfo} */ (server.address());
  await new Promise((done) => server.close(done));
  return address.port;
}

before(() => {
  assert.equal(process.getuid?.(), 0, "the package test installs packages: run it as root");
  work = mkdtempSync(join(tmpdir(), "olvane-packages-"));
  purgeBoth();
  assert.deepEqual(traces(), [], "an earlier installation left these behind");
  const made = run(join(ROOT, "tools/packages.sh"), [BUILD, join(work, "debs")]);
  debs = {
    game: join(work, "debs", `olvane_${DEB_VERSION}_${ARCH}.deb`),
    site: join(work, "debs", `olvane-site_${DEB_VERSION}_${ARCH}.deb`),
  };
  assert.deepEqual(
    readdirSync(join(work, "debs")).sort(),
    [debs.game, debs.site].map((p) => p.split("/").pop()).sort(),
    made,
  );
});

after(async () => {
  await stopAll();
  // A game the desktop entry started, when its test stopped half-way.
  for (const pid of processesRunning(["olvane"])) process.kill(pid, "SIGTERM");
  try {
    purgeBoth();
  } finally {
    if (work) rmSync(work, { recursive: true, force: true });
  }
});

test("each package holds its files, its version and the dependencies of what it links, and Debian's checks pass", () => {
  assert.deepEqual(filesOf(debs.game), [...GAME_FILES].sort());
  assert.deepEqual(filesOf(debs.site), [...SITE_FILES].sort());
  for (const [deb, name, section] of [
    [debs.game, "olvane", "games"],
    [debs.site, "olvane-site", "web"],
  ]) {
    assert.equal(field(deb, "Package"), name);
    assert.equal(field(deb, "Version"), DEB_VERSION);
    assert.equal(field(deb, "Architecture"), ARCH);
    assert.equal(field(deb, "Section"), section);
  }
  // dpkg-shlibdeps's share, and what the game needs beyond its libraries: the
  // GStreamer plugins that demux and decode its background videos.
  const gameNeeds = field(debs.game, "Depends")
    .split(/,\s*/)
    .map((dep) => dep.split(" ")[0]);
  for (const dep of [
    "libwebkit2gtk-4.1-0",
    "libgtk-3-0",
    "libsodium23",
    "libcurl4",
    "libzip4",
    "libc6",
  ])
    assert.ok(gameNeeds.includes(dep), `${dep} in ${gameNeeds}`);
  for (const dep of ["gstreamer1.0-plugins-good", "gstreamer1.0-libav"])
    assert.ok(gameNeeds.includes(dep), dep);
  const siteNeeds = field(debs.site, "Depends")
    .split(/,\s*/)
    .map((dep) => dep.split(" ")[0]);
  for (const dep of ["libsqlite3-0", "libsodium23", "libcpp-httplib0.11", "adduser"])
    assert.ok(siteNeeds.includes(dep), `${dep} in ${siteNeeds}`);
  assert.ok(!siteNeeds.some((dep) => dep.startsWith("libwebkit")), `${siteNeeds}`);

  // The site's settings survive upgrades and removals as a conffile, and its
  // maintainer scripts make and remove its user and data.
  const info = run("dpkg-deb", ["--info", debs.site]);
  for (const control of ["conffiles", "postinst", "prerm", "postrm", "md5sums"])
    assert.match(info, new RegExp(` ${control}\\b`));
  const control = mkdtempSync(join(work, "control-"));
  run("dpkg-deb", ["--control", debs.site, control]);
  assert.equal(readFileSync(join(control, "conffiles"), "utf8"), `${SETTINGS}\n`);

  run("desktop-file-validate", [extract(debs.game, "usr/share/applications/olvane.desktop")]);
  run("appstreamcli", [
    "validate",
    "--no-net",
    "--explain",
    extract(debs.game, "usr/share/metainfo/fr.olvane.clicks.metainfo.xml"),
  ]);

  const report = run("lintian", ["--fail-on", "none", debs.game, debs.site]);
  console.log(`lintian:\n${report}`);
  assert.deepEqual(
    report.split("\n").filter((line) => line.startsWith("E: ")),
    [],
  );
});

// The desktop's own lookups, through GIO and GTK as desktops make them: the
// entry by its id, its program on the PATH, its icon in the theme at each size
// drawn and, at a size none is drawn for (96), the SVG; then the click that
// starts it. The system's own
// Python, which python3-gi belongs to.
const DESKTOP_CLICK = `
import json, os, gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gio, GLib, Gtk
entry = Gio.DesktopAppInfo.new("olvane.desktop")
theme = Gtk.IconTheme.get_default()
icon = entry.get_string("Icon")
print(json.dumps({
    "entry": entry.get_filename(),
    "program": GLib.find_program_in_path(entry.get_executable()),
    "shown": entry.should_show(),
    "icons": {size: theme.lookup_icon(icon, size, 0).get_filename() for size in (${ICON_SIZES.join(", ")})},
    "scalable": theme.lookup_icon(icon, 96, 0).get_filename(),
}), flush=True)
# The game must not hold this script's output open, which the test reads to its end.
quiet = os.open(os.devnull, os.O_WRONLY)
os.dup2(quiet, 1)
os.dup2(quiet, 2)
entry.launch([], None)
`;

test("the game installs with apt, passes its self-check, and its desktop entry and icons start it from the menu", async () => {
  apt("install", debs.game);
  assert.equal(statusOf("olvane"), "installed");
  assert.equal(statSync("/usr/bin/olvane").mode & 0o7777, 0o755);

  const home = mkdtempSync(join(work, "player-"));
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
  };
  const check = spawnSync("/usr/bin/olvane", ["--self-check"], {
    env,
    encoding: "utf8",
    timeout: 120_000,
  });
  assert.equal(check.status, 0, `${check.stdout}${check.stderr}`);

  const found = JSON.parse(run("/usr/bin/python3", ["-c", DESKTOP_CLICK], { env }));
  assert.deepEqual(found, {
    entry: "/usr/share/applications/olvane.desktop",
    program: "/usr/bin/olvane",
    shown: true,
    icons: Object.fromEntries(
      ICON_SIZES.map((size) => [size, `/usr/share/icons/hicolor/${size}x${size}/apps/olvane.png`]),
    ),
    scalable: "/usr/share/icons/hicolor/scalable/apps/olvane.svg",
  });
  const window = /** @type {string} */ (
    await waitFor(() => olvaneWindow(), "the window of the game the entry started", 60_000)
  );
  const [pid] = processesRunning(["olvane"]);
  assert.ok(pid, "the game runs as the entry's command");
  assert.equal(readlinkSync(`/proc/${pid}/exe`), "/usr/bin/olvane");
  run("wmctrl", ["-i", "-c", window]);
  await waitFor(() => processesRunning(["olvane"]).length === 0, "the game to close", 20_000);
});

/** The id of the game's window, when there is one. */
function olvaneWindow() {
  const line = run("wmctrl", ["-l"])
    .split("\n")
    .find((entry) => / Olvane$/.test(entry));
  return line?.split(" ")[0];
}

test("the installed game names a newer release and sends the player to the package manager, with no download", async () => {
  const releases = join(work, "releases");
  mkdirSync(releases);
  run("minisign", ["-G", "-W", "-p", join(work, "release.pub"), "-s", join(work, "release.key")]);
  const site = await startSite({ https: true, releases });
  try {
    run(
      join(ROOT, "tools/release.sh"),
      [VERSION, releases, "--notes", "Des fonds plus doux.", "--program", join(BUILD, "olvane")],
      {
        env: {
          ...process.env,
          OLVANE_SITE_URL: site.url,
          OLVANE_RELEASE_KEY: join(work, "release.key"),
        },
      },
    );
    // The test settings, which the program reads under --automation only: this
    // site, this key, and a running version older than the release.
    const home = makeHome({
      program: "/usr/bin/olvane",
      env: {
        OLVANE_TEST_SITE_URL: site.url,
        OLVANE_TEST_RELEASE_PUBLIC_KEY: readFileSync(join(work, "release.pub")).toString("base64"),
        OLVANE_TEST_AUTHORITY: /** @type {string} */ (site.caFile),
        OLVANE_TEST_VERSION: "0.0.1",
      },
    });
    const game = await startGame(home);
    const banner = () =>
      game.run(`return { shown: document.getElementById("maj").classList.contains("on"),
        text: document.getElementById("majd").textContent,
        download: !document.getElementById("majok").hidden,
        later: !document.getElementById("majnon").hidden };`);
    await waitFor(async () => (await banner()).shown, "the update banner", 20_000);
    assert.deepEqual(await banner(), {
      shown: true,
      text:
        `La version ${VERSION} est sortie : mets le jeu à jour avec le gestionnaire de paquets de ton système. ` +
        "Des fonds plus doux.",
      download: false,
      later: true,
    });
    await game.stop();
  } finally {
    await site.stop();
    site.cleanup();
  }
  assert.equal(
    readFileSync("/usr/bin/olvane").equals(readFileSync(extract(debs.game, "usr/bin/olvane"))),
    true,
  );
});

test("the game goes with apt and leaves nothing behind", () => {
  apt("remove", "olvane");
  assert.ok(gone("olvane"), statusOf("olvane"));
  assert.deepEqual(traces(), []);
});

/**
 * The settings of an EnvironmentFile: NAME=value lines, quotes around a value
 * taken off, comments and blank lines skipped.
 * @param {string} file
 */
function environmentFile(file) {
  /** @type {Record<string, string>} */
  const variables = {};
  for (const line of readFileSync(file, "utf8").split("\n")) {
    const setting = /^\s*([A-Za-z_][A-Za-z0-9_]*)=(.*)$/.exec(line);
    if (!setting) continue;
    variables[setting[1]] = setting[2].trim().replace(/^"(.*)"$|^'(.*)'$/, "$1$2");
  }
  return variables;
}

/**
 * Starts the installed site as its unit says, on a machine that runs no systemd:
 * as the unit's user and group, in its working folder, with its ExecStart and
 * the settings file expanded as systemd expands them ("${NAME}" one word,
 * "$NAME" split at white space).
 */
function startUnit() {
  const unit = readFileSync(UNIT, "utf8").replace(/\\\n/g, " ");
  const service = unit.slice(unit.indexOf("[Service]")).split(/^\[(?!Service)/m)[0];
  /** @param {string} name */
  const setting = (name) => {
    const value = new RegExp(`^${name}=(.*)$`, "m").exec(service)?.[1].trim();
    assert.ok(value, `the unit sets ${name}`);
    return value;
  };
  const variables = environmentFile(setting("EnvironmentFile"));
  const words = setting("ExecStart")
    .split(/\s+/)
    .flatMap((word) => {
      const oneWord = /^\$\{(\w+)\}$/.exec(word);
      if (oneWord) return [variables[oneWord[1]] ?? ""];
      const split = /^\$(\w+)$/.exec(word);
      if (split) return (variables[split[1]] ?? "").split(/\s+/).filter(Boolean);
      assert.ok(!word.includes("$"), `an expansion this test does not make: ${word}`);
      return [word];
    });
  const site = spawn(
    "setpriv",
    ["--reuid", setting("User"), "--regid", setting("Group"), "--init-groups", "--", ...words],
    {
      cwd: setting("WorkingDirectory"),
      env: { PATH: "/usr/bin:/bin" },
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  let output = "";
  site.stdout.on("data", (chunk) => (output += chunk));
  site.stderr.on("data", (chunk) => (output += chunk));
  const exited = new Promise((done) => site.on("exit", (code) => done(code)));
  return {
    /** @param {number} port */
    listening: (port) =>
      waitFor(
        () => output.includes(`listening on http://127.0.0.1:${port}`),
        `the site to listen:\n${output}`,
        15_000,
      ),
    stop: async () => {
      site.kill("SIGTERM");
      return exited;
    },
    output: () => output,
  };
}

test("the site installs as a service with its user, data and settings, serves with them, and keeps its data until purged", async () => {
  apt("install", debs.site);
  assert.equal(statusOf("olvane-site"), "installed");
  const [, , uid, gid, , home, shell] = run("getent", ["passwd", "olvane-site"]).trim().split(":");
  assert.ok(Number(uid) < 1000, `a system user, not ${uid}`);
  assert.deepEqual([home, shell], [DATA, "/usr/sbin/nologin"]);
  for (const [folder, mode] of /** @type {[string, number][]} */ ([
    [DATA, 0o750],
    [`${DATA}/releases`, 0o755],
    [`${DATA}/files`, 0o755],
  ])) {
    const stat = statSync(folder);
    assert.deepEqual(
      [stat.uid, stat.gid, stat.mode & 0o7777],
      [Number(uid), Number(gid), mode],
      folder,
    );
  }
  // Enabled for the next boot as systemd would be told, and its unit passes
  // systemd's own check.
  assert.equal(
    readlinkSync("/etc/systemd/system/multi-user.target.wants/olvane-site.service"),
    UNIT,
  );
  run("systemd-analyze", ["verify", UNIT]);

  // The administrator's one change: a port of their own in the settings file.
  const port = await freePort();
  writeFileSync(SETTINGS, readFileSync(SETTINGS, "utf8").replace(/^PORT=.*$/m, `PORT=${port}`));
  const site = startUnit();
  try {
    await site.listening(port);
    // An account made as the README says, then a player's sign-in.
    run(
      "runuser",
      ["-u", "olvane-site", "--", "olvane-site", "create-account", "zoe", "--database", DATABASE],
      {
        input: "un-mot-de-passe\n",
      },
    );
    const signedIn = JSON.parse(
      run("curl", [
        "-sS",
        "--fail",
        "-H",
        "Origin: olvane://app",
        `http://127.0.0.1:${port}/api/app/login`,
        "-d",
        JSON.stringify({ username: "zoe", password: "un-mot-de-passe" }),
        "-D",
        join(work, "headers"),
      ]),
    );
    assert.equal(signedIn.username, "zoe");
    assert.match(signedIn.token, /^\S{20,}$/);
    assert.match(
      readFileSync(join(work, "headers"), "utf8"),
      /^access-control-allow-origin: olvane:\/\/app\r$/im,
    );
    // The releases folder the settings name is the one served.
    writeFileSync(`${DATA}/releases/maj.json`, '{"version":"9.9.9"}\n');
    const manifest = await request(`http://127.0.0.1:${port}`, "/telechargements/maj.json");
    assert.deepEqual([manifest.status, manifest.text], [200, '{"version":"9.9.9"}\n']);
    // The game the package installs is served at /jouer/.
    const game = await request(`http://127.0.0.1:${port}`, "/jouer/");
    assert.equal(game.status, 200);
    assert.match(game.text, /<script src="olvane\.[0-9a-f]{10}\.js"><\/script>/);
  } finally {
    assert.equal(await site.stop(), 0, site.output());
  }
  for (const name of readdirSync(DATA).filter((file) => file.startsWith("olvane-site.db")))
    assert.equal(statSync(join(DATA, name)).uid, Number(uid), name);

  apt("remove", "olvane-site");
  assert.equal(statusOf("olvane-site"), "config-files");
  assert.ok(
    statSync(DATABASE).isFile() && statSync(SETTINGS).isFile(),
    "a removal keeps the accounts and settings",
  );
  const purge = spawnSync(
    "apt-get",
    ["-y", "-q", "-o", "DPkg::Lock::Timeout=600", "purge", "olvane-site"],
    {
      encoding: "utf8",
      env: { ...process.env, DEBIAN_FRONTEND: "noninteractive" },
    },
  );
  assert.equal(purge.status, 0, purge.stderr);
  assert.doesNotMatch(
    `${purge.stdout}${purge.stderr}`,
    /crontab|deluser/i,
    "the purge warns of nothing",
  );
  assert.ok(gone("olvane-site"), statusOf("olvane-site"));
  assert.deepEqual(traces(), []);
  assert.equal(
    spawnSync("getent", ["passwd", "olvane-site"]).status,
    2,
    "the site's user goes with the purge",
  );
});

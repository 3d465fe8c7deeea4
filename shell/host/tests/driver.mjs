// Drives the real program under the current X display: starts it through
// WebKitWebDriver (which needs --automation), runs scripts in its page, queries
// the window manager, and records how each process ended.
import { spawn, spawnSync, execFileSync } from "node:child_process";
import {
  closeSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export const OLVANE = resolve(process.env.OLVANE_BIN ?? "build/olvane");

/** @param {number} ms */
export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/**
 * Waits until `probe` returns a truthy value.
 * @template T
 * @param {() => T | Promise<T>} probe
 * @param {string} what
 * @param {number} [ms]
 * @returns {Promise<T>}
 */
export async function waitFor(probe, what, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", () => done(undefined)));
  const address = server.address();
  await new Promise((done) => server.close(done));
  if (!address || typeof address === "string") throw new Error("no free port");
  return address.port;
}

/**
 * A home of its own for one test: data and cache folders, a fake default
 * handler for web and mail addresses that records what it is given, and a
 * wrapper that records the program's exit codes and arguments.
 * @param {{ program?: string, env?: Record<string, string>, launcher?: string[] }} [options]
 *   the program to start (the build's own unless given), variables to add to its
 *   environment, and a command to start it through (which must end by running its
 *   arguments in its own process)
 */
export function makeHome({ program = OLVANE, env = {}, launcher = [] } = {}) {
  const root = mkdtempSync(join(tmpdir(), "olvane-host-"));
  // Gone when the test file's run ends well; kept with its logs when a test failed.
  process.on("exit", (code) => {
    if (code === 0) rmSync(root, { recursive: true, force: true });
  });
  const home = {
    root,
    env,
    data: join(root, "data"),
    cache: join(root, "cache"),
    config: join(root, "config"),
    opened: join(root, "opened.txt"),
    exits: join(root, "exits.txt"),
    pids: join(root, "pids.txt"),
    log: join(root, "olvane.log"),
    wrapper: join(root, "olvane-wrapper.sh"),
  };
  mkdirSync(join(home.data, "applications"), { recursive: true });
  mkdirSync(home.config, { recursive: true });
  const opener = join(root, "opener.sh");
  writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${home.opened}'\n`, { mode: 0o755 });
  writeFileSync(
    join(home.data, "applications", "olvane-test-opener.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test opener\nExec=${opener} %u\n` +
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\n",
  );
  const handlers = ["http", "https", "mailto", "tel"]
    .map((scheme) => `x-scheme-handler/${scheme}=olvane-test-opener.desktop`)
    .join("\n");
  writeFileSync(join(home.config, "mimeapps.list"), `[Default Applications]\n${handlers}\n`);
  writeFileSync(
    home.wrapper,
    `#!/bin/sh\n${[...launcher, program].map((word) => `"${word}"`).join(" ")} "$@" &\n` +
      `pid=$!\necho "$pid" >> '${home.pids}'\n` +
      `wait "$pid"\ncode=$?\necho "$code" >> '${home.exits}'\nexit $code\n`,
    { mode: 0o755 },
  );
  return home;
}

/** @param {ReturnType<typeof makeHome>} home */
export function homeEnv(home) {
  return {
    ...process.env,
    XDG_DATA_HOME: home.data,
    XDG_CACHE_HOME: home.cache,
    XDG_CONFIG_HOME: home.config,
    ...home.env,
  };
}

/**
 * The whole lines of a file the wrapper or the opener appends to: a line that is
 * being written may show as an empty file for a moment.
 * @param {string} file
 */
function linesOf(file) {
  return existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
}

/** @param {ReturnType<typeof makeHome>} home */
export function exitCodes(home) {
  return linesOf(home.exits);
}

/** @param {ReturnType<typeof makeHome>} home */
function programPids(home) {
  return linesOf(home.pids).map(Number);
}

/** @param {ReturnType<typeof makeHome>} home */
export function openedAddresses(home) {
  return linesOf(home.opened);
}

/**
 * The page's web processes of the programs started in `home`.
 * @param {ReturnType<typeof makeHome>} home
 */
export function webProcesses(home) {
  const programs = new Set(programPids(home));
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .filter((pid) => {
      try {
        const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
        const [state, parent] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        return (
          state !== "Z" &&
          programs.has(Number(parent)) &&
          readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("WebKitWebProcess")
        );
      } catch {
        return false;
      }
    })
    .map(Number);
}

/**
 * The program's own data folder in `home`: saves, web storage and the instance lock.
 * @param {ReturnType<typeof makeHome>} home
 */
export const dataFolder = (home) => join(home.data, "fr.olvane.clicks");

/**
 * The game's record as the web view's storage holds it on disk, read past the
 * page: for when no driver session can ask the page.
 * @param {ReturnType<typeof makeHome>} home
 * @returns {Record<string, unknown> | null}
 */
export function storedSave(home) {
  const file = join(dataFolder(home), "localstorage", "olvane_app_0.localstorage");
  if (!existsSync(file)) return null;
  try {
    const hex = execFileSync("sqlite3", ["-readonly", file, "select hex(value) from ItemTable where key = 'olvaneSave'"], {
      encoding: "utf8",
    }).trim();
    return hex ? JSON.parse(Buffer.from(hex, "hex").toString("utf16le")) : null;
  } catch {
    return null; // busy, or half written: the caller asks again
  }
}

/** @param {number} pid */
function alive(pid) {
  try {
    return !readFileSync(`/proc/${pid}/stat`, "utf8").includes(") Z");
  } catch {
    return false;
  }
}

/**
 * Ends a process as a session logout ends it, and waits until it is gone.
 * @param {number} pid
 * @param {string} [what] what the wait is for, in its time-out's message
 */
export async function endProcess(pid, what = "the program to end") {
  try {
    process.kill(pid, "SIGTERM");
  } catch (error) {
    // It ended by itself since it was last seen: nothing is left to end.
    if (/** @type {NodeJS.ErrnoException} */ (error).code !== "ESRCH") throw error;
  }
  await waitFor(() => !alive(pid), what);
}

/** @type {Set<{ stop: () => Promise<void> }>} */
const running = new Set();

/** Ends every game a test left running (a failed test stops half-way). */
export async function stopAll() {
  for (const game of running) await game.stop();
}

/**
 * Starts WebKitWebDriver and, through it, the program with `args`.
 * @param {ReturnType<typeof makeHome>} home
 * @param {string[]} [args]
 */
export async function startGame(home, args = []) {
  const port = await freePort();
  // The program's own output goes to a log of the home: a pipe to this test
  // would keep the test open for as long as a stray program runs.
  const log = openSync(home.log, "a");
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: homeEnv(home),
    stdio: ["ignore", log, log],
  });
  closeSync(log);
  const base = `http://127.0.0.1:${port}`;
  /**
   * @param {string} method
   * @param {string} path
   * @param {unknown} [body]
   */
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
  await waitFor(() => fetch(base + "/status").then((r) => r.ok, () => false), "the driver");
  const session = await call("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": { binary: home.wrapper, args: ["--automation", ...args] },
      },
    },
  });
  const id = session.sessionId;
  const game = {
    /**
     * Runs `body` in the page: an async function body whose return value is
     * the answer.
     * @param {string} body
     * @param {unknown[]} [args]
     */
    run: (body, args = []) =>
      call("POST", `/session/${id}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
          (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
            .then(done, (e) => done({ thrown: String(e) }));`,
        args,
      }),
    /**
     * Runs a script that ends the program: its answer may never come back.
     * @param {string} body
     */
    last: (body) => game.run(body).catch(() => null),
    /** @param {unknown[]} actions */
    act: (actions) => call("POST", `/session/${id}/actions`, { actions }),
    /** @param {string} selector */
    find: async (selector) =>
      Object.values(await call("POST", `/session/${id}/element`, { using: "css selector", value: selector }))[0],
    /**
     * Moves the pointer onto an element and clicks, as a player would.
     * @param {string} selector
     */
    click: async (selector) => {
      const element = await game.find(selector);
      await game.act([
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", origin: { "element-6066-11e4-a52e-4f735466cecf": element }, x: 0, y: 0 },
            { type: "pointerDown", button: 0 },
            { type: "pointerUp", button: 0 },
          ],
        },
      ]);
    },
    /**
     * Presses and lets go of each key in turn: characters, or WebDriver's codes
     * for the others ("\uE03B" is F11).
     * @param {string[]} keys
     */
    press: (...keys) =>
      game.act([
        {
          type: "key",
          id: "keyboard",
          actions: keys.flatMap((value) => [
            { type: "keyDown", value },
            { type: "keyUp", value },
          ]),
        },
      ]),
    async stop() {
      running.delete(game);
      await call("DELETE", `/session/${id}`).catch(() => {});
      driver.kill();
      // Whatever the session left running ends as a session logout ends it.
      for (const pid of programPids(home).filter(alive)) await endProcess(pid);
    },
  };
  running.add(game);
  await waitFor(() => game.run("return document.readyState === 'complete';"), "the page");
  // These runs play as a player who chose to play without an account: a first start
  // would otherwise cover the window with the sign-in form.
  await game.last(`if (document.getElementById("cnx")?.classList.contains("on"))
    document.getElementById("cnxskip")?.click();`);
  return game;
}

/** The game's top-level X window, as the window manager sees it. */
export function gameWindow() {
  const out = execFileSync("wmctrl", ["-l"], { encoding: "utf8" });
  const ids = out
    .trim()
    .split("\n")
    .filter((line) => / Olvane$/.test(line))
    .map((line) => line.split(" ")[0]);
  if (ids.length !== 1) throw new Error(`expected one Olvane window, found ${ids.length}`);
  return ids[0];
}

/** The window that has the focus, as the window manager says: the id as a number. */
export function activeWindow() {
  const out = execFileSync("xprop", ["-root", "_NET_ACTIVE_WINDOW"], { encoding: "utf8" });
  const id = /window id # (0x[0-9a-f]+)/i.exec(out);
  return id ? Number(id[1]) : 0;
}

/** @param {string} window */
export function windowState(window) {
  return execFileSync("xprop", ["-id", window, "_NET_WM_STATE"], { encoding: "utf8" });
}

/**
 * Runs xdotool on the X display, for what a player does with the real pointer
 * and keyboard.
 * @param {string[]} argv
 */
export function xdotool(...argv) {
  spawnSync("xdotool", argv);
}

/** @param {string} window */
export function windowGeometry(window) {
  const out = execFileSync("xdotool", ["getwindowgeometry", "--shell", window], { encoding: "utf8" });
  /** @type {Record<string, number>} */
  const geometry = {};
  for (const line of out.trim().split("\n")) {
    const [key, value] = line.split("=");
    geometry[key] = Number(value);
  }
  return geometry;
}

/**
 * Processes running this exact command line.
 * @param {string[]} command
 */
export function processesRunning(command) {
  const wanted = command.join("\0");
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, "utf8").replace(/\0$/, "") === wanted;
      } catch {
        return false;
      }
    })
    .map(Number);
}

// The real program under Xvfb and openbox (run through with-display.sh): the
// self-check flag, saves across runs, close and relaunch, window operations as
// the window manager sees them, timers in a minimized window, and the bridge's refusals.
import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { CHECK_COUNT } from "../../../game/selfcheck.js";
import { makeVideo } from "../../../tests/page/video.mjs";
import {
  OLVANE,
  dataFolder,
  endProcess,
  exitCodes,
  gameWindow,
  homeEnv,
  makeHome,
  openedAddresses,
  processesRunning,
  sleep,
  startGame,
  stopAll,
  waitFor,
  windowGeometry,
  windowState,
  xdotool,
} from "./driver.mjs";

const PACKAGE = JSON.parse(readFileSync(new URL("../../../package.json", import.meta.url), "utf8"));

// A test that fails half-way leaves no window behind for the next one.
afterEach(stopAll);

/**
 * A real pointer through the X server: onto a point, the left button down, then
 * ten small steps away from it, the button still down.
 * @param {number} x
 * @param {number} y
 * @param {number} stepX
 * @param {number} stepY
 */
async function pressAndDrag(x, y, stepX, stepY) {
  xdotool("mousemove", String(x), String(y));
  await sleep(200);
  xdotool("mousedown", "1");
  await sleep(200);
  for (let step = 1; step <= 10; step++) {
    xdotool("mousemove", String(x + step * stepX), String(y + step * stepY));
    await sleep(30);
  }
}

/**
 * Waits for the window to leave full screen at its former size, and for the page
 * to know it.
 * @param {Awaited<ReturnType<typeof startGame>>} game
 * @param {string} window
 */
async function backFromFullScreen(game, window) {
  await waitFor(() => !/FULLSCREEN/.test(windowState(window)), "back from full screen");
  await waitFor(() => windowGeometry(window).WIDTH === 1360, "the former size");
  // WebKit lets go of the page's full-screen element a little after the window
  // itself: F11 toggles by that element, as a player's next press would find it.
  await waitFor(() => game.run("return document.fullscreenElement === null;"), "the page out of full screen");
}

test("the self-check flag prints the page's checks and exits 0, away from the saves, and logs its rendering policy", () => {
  const home = makeHome();
  const run = spawnSync(OLVANE, ["--self-check"], { env: homeEnv(home), encoding: "utf8", timeout: 90000 });
  assert.ok(!existsSync(dataFolder(home)), "no data folder of the player's");
  const checks = run.stdout.split("\n").filter((line) => /^(OK {3}|FAIL )/.test(line));
  assert.equal(checks.length, CHECK_COUNT, run.stdout + run.stderr);
  assert.deepEqual(checks.filter((line) => line.startsWith("FAIL ")), []);
  assert.equal(run.status, 0, run.stderr);
  // Without a render node no GPU is within reach: WebKit repaints what moved rather than compositing.
  const renderNode = existsSync("/dev/dri") && readdirSync("/dev/dri").some((name) => name.startsWith("renderD"));
  assert.match(
    run.stderr,
    renderNode
      ? /^olvane: compositing (on|off): .+ \(probed in [\d.]+ ms\)$/m
      : /^olvane: compositing off: no hardware renderer found \(no GPU render node in \/dev\/dri\) \(probed in [\d.]+ ms\)$/m,
  );
});

test("--version and --help answer without a display; no display is a clear failure", () => {
  const env = { ...process.env, DISPLAY: "", WAYLAND_DISPLAY: "" };
  const version = spawnSync(OLVANE, ["--version"], { env, encoding: "utf8" });
  assert.equal(version.stdout, `Olvane ${PACKAGE.version}\n`);
  assert.equal(version.status, 0);
  const help = spawnSync(OLVANE, ["--help"], { env, encoding: "utf8" });
  assert.match(help.stdout, /--self-check/);
  assert.match(help.stdout, /--compositing=auto\|on\|off/);
  const play = spawnSync(OLVANE, [], { env, encoding: "utf8", timeout: 20000 });
  assert.notEqual(play.status, 0);
  assert.equal(play.stdout, "");
  assert.match(play.stderr, /^olvane: no display/m);
});

test("a save and a stored file written in one run are found by the next", async () => {
  const home = makeHome();
  const first = await startGame(home);
  const written = await first.run(`
    localStorage.setItem("olvaneHostTest", "premier passage");
    const db = await new Promise((ok, ko) => {
      const open = indexedDB.open("olvaneHostTest", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("clips");
      open.onsuccess = () => ok(open.result);
      open.onerror = () => ko(open.error);
    });
    await new Promise((ok, ko) => {
      const tx = db.transaction("clips", "readwrite");
      tx.objectStore("clips").put(new Blob(["fond vidéo"], { type: "video/mp4" }), 3);
      tx.oncomplete = ok;
      tx.onerror = () => ko(tx.error);
    });
    db.close();
    // The game saves every half second of play.
    for (let i = 0; i < 100 && localStorage.getItem("olvaneSave") === null; i++) {
      await new Promise((ok) => setTimeout(ok, 100));
    }
    return [location.origin, localStorage.getItem("olvaneSave") !== null];
  `);
  assert.deepEqual(written, ["olvane://app", true]);
  await first.last("hostBridge.window.close(); return true;");
  await waitFor(() => exitCodes(home).length === 1, "the first run to end");
  await first.stop();
  assert.deepEqual(exitCodes(home), ["0"]);

  const second = await startGame(home);
  const found = await second.run(`
    const db = await new Promise((ok) => {
      const open = indexedDB.open("olvaneHostTest", 1);
      open.onsuccess = () => ok(open.result);
    });
    const clip = await new Promise((ok) => {
      const get = db.transaction("clips").objectStore("clips").get(3);
      get.onsuccess = () => ok(get.result);
    });
    return [localStorage.getItem("olvaneHostTest"), localStorage.getItem("olvaneSave") !== null,
            clip instanceof Blob ? await clip.text() : null];
  `);
  assert.deepEqual(found, ["premier passage", true, "fond vidéo"]);
  await second.last("hostBridge.window.close(); return true;");
  await waitFor(() => exitCodes(home).length === 2, "the second run to end");
  await second.stop();
  assert.deepEqual(exitCodes(home), ["0", "0"]);
});

test("minimize, maximize and close through the bridge change the window", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const window = gameWindow();
  const start = windowGeometry(window);
  assert.deepEqual([start.WIDTH, start.HEIGHT], [1360, 860]);
  assert.deepEqual([start.X, start.Y], [280, 110]); // centred on 1920 × 1080

  assert.equal(await game.run("return hostBridge.window.label;"), "main");
  await game.run("await hostBridge.window.toggleMaximize(); return true;");
  await waitFor(() => /MAXIMIZED_VERT/.test(windowState(window)), "maximized");
  await game.run("await hostBridge.window.toggleMaximize(); return true;");
  await waitFor(() => !/MAXIMIZED/.test(windowState(window)), "restored");

  // The window manager keeps the minimum size.
  xdotool("windowsize", window, "500", "400");
  await sleep(300);
  const small = windowGeometry(window);
  assert.deepEqual([small.WIDTH, small.HEIGHT], [960, 660]);

  await game.run("await hostBridge.window.minimize(); return true;");
  await waitFor(() => /_NET_WM_STATE_HIDDEN/.test(windowState(window)), "minimized");

  await game.last("hostBridge.window.close(); return true;");
  await waitFor(() => exitCodes(home).length === 1, "the program to end");
  await game.stop();
  assert.deepEqual(exitCodes(home), ["0"]);
});

test("minimized by the window manager, the page is hidden and its timers keep firing", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const window = gameWindow();
  // A timeout chain as the score post uses and an interval as the update check and
  // the news line use, each noting whether the page was hidden when it fired.
  await game.run(`
    const fired = (globalThis.timersFired = { chain: [], interval: [] });
    const chain = () => (fired.chain.push(document.visibilityState), setTimeout(chain, 250));
    chain();
    setInterval(() => fired.interval.push(document.visibilityState), 250);
    return true;`);
  /** @param {string} how what to read of each timer's notes */
  const eachTimer = (how) => game.run(`return Object.values(globalThis.timersFired).map((states) => ${how});`);
  await waitFor(async () => (await eachTimer("states.length > 0")).every(Boolean), "each timer to fire");

  xdotool("windowminimize", window);
  await waitFor(() => /_NET_WM_STATE_HIDDEN/.test(windowState(window)), "minimized");
  await waitFor(async () => (await game.run("return document.visibilityState;")) === "hidden", "the page hidden");
  const hiddenFires = 'states.filter((state) => state === "hidden").length >= 3';
  await waitFor(async () => (await eachTimer(hiddenFires)).every(Boolean), "each timer to fire while hidden");
  xdotool("windowactivate", window);
  await waitFor(() => !/_NET_WM_STATE_HIDDEN/.test(windowState(window)), "shown again");
  await waitFor(async () => (await eachTimer('states.at(-1) === "visible"')).every(Boolean), "a fire after the return");

  const runs = await eachTimer("states.filter((state, i) => state !== states[i - 1])");
  assert.deepEqual(runs, [
    ["visible", "hidden", "visible"],
    ["visible", "hidden", "visible"],
  ]);
  await game.stop();
});

test("the title strip moves the window; a double click on it maximizes and restores", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const window = gameWindow();
  const before = windowGeometry(window);
  // A real pointer through the X server, on the strip away from its buttons.
  const x = before.X + 500;
  const y = before.Y + 20;
  await pressAndDrag(x, y, 12, 6);
  // The page asks for the move once the pointer travels; a busy machine may answer
  // after the last step, so the button stays down and the pointer stirs a little
  // until the window manager has the window.
  let stir = 0;
  const moved = await waitFor(() => {
    const now = windowGeometry(window);
    if (now.X !== before.X) return now;
    xdotool("mousemove", String(x + 120 + (stir++ % 2)), String(y + 60));
    return null;
  }, "the window to move");
  xdotool("mousemove", String(x + 120), String(y + 60));
  await sleep(100);
  xdotool("mouseup", "1");
  await sleep(200);
  Object.assign(moved, windowGeometry(window));
  assert.ok(Math.abs(moved.X - (before.X + 120)) <= 4, `moved to ${moved.X}, ${moved.Y}`);
  assert.ok(Math.abs(moved.Y - (before.Y + 60)) <= 4, `moved to ${moved.X}, ${moved.Y}`);

  xdotool("mousemove", String(moved.X + 500), String(moved.Y + 20));
  await sleep(200);
  xdotool("click", "--repeat", "2", "--delay", "80", "1");
  await waitFor(() => /MAXIMIZED_VERT/.test(windowState(window)), "maximized");
  await sleep(1000); // past the double-click time, or this would count as clicks 3 and 4
  xdotool("mousemove", "500", "20");
  xdotool("click", "--repeat", "2", "--delay", "80", "1");
  await waitFor(() => !/MAXIMIZED/.test(windowState(window)), "restored");
  await game.stop();
});

test("the list's scroll bar wins over the resize band it lies under; a right-click on the strip keeps the page's menu away", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const window = gameWindow();
  const before = windowGeometry(window);
  const list = await game.run(`
    const list = document.getElementById("list");
    const box = list.getBoundingClientRect();
    return { right: box.right, top: box.top, scrolls: list.scrollHeight > list.clientHeight, width: innerWidth };`);
  assert.ok(list.scrolls, "the list has more rows than it shows");
  assert.ok(list.width - list.right < 6, "the scroll bar lies under the right edge's band");
  // As a player's pointer goes: over the rows, onto the bar, then to its outer pixels.
  // WebKit says what is under the pointer after the page has seen it move there.
  await game.run(`window.pointerX = 0;
    addEventListener("mousemove", (event) => (window.pointerX = event.clientX), true);
    return true;`);
  const y = before.Y + Math.round(list.top) + 60;
  for (const fromRight of [60, 7]) {
    const x = Math.round(list.right) - fromRight;
    xdotool("mousemove", String(before.X + x), String(y));
    await waitFor(() => game.run(`return window.pointerX === ${x};`), "the page to see the pointer");
  }
  await sleep(200);
  await pressAndDrag(before.X + Math.round(list.right) - 2, y, 4, 20);
  xdotool("mouseup", "1");
  await waitFor(() => game.run('return document.getElementById("list").scrollTop > 0;'), "the list to scroll");
  assert.equal(windowGeometry(window).WIDTH, before.WIDTH, "the window kept its width");

  // The strip's right-click goes to the window manager (openbox has no such menu);
  // the page's own context menu never opens there, and the game goes on.
  await game.run(`window.seenMenus = 0;
    addEventListener("contextmenu", (event) => { if (!event.defaultPrevented) window.seenMenus++; });
    return true;`);
  xdotool("mousemove", String(before.X + 500), String(before.Y + 20));
  await sleep(200);
  xdotool("click", "3");
  await sleep(300);
  assert.equal(await game.run("return window.seenMenus;"), 0);
  xdotool("key", "Escape");
  assert.equal(gameWindow(), window);
  await game.stop();
});

test("the page's full screen is the window's full screen", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const window = gameWindow();
  // A button of our own asks for full screen, as the page's does on F11: the
  // request needs a user gesture, which the driver's click is.
  await game.run(`
    const button = document.createElement("button");
    button.id = "hostFullScreenTest";
    button.textContent = "plein écran";
    button.style.cssText = "position:fixed;left:400px;top:300px;z-index:99999;width:200px;height:60px";
    button.onclick = () => document.documentElement.requestFullscreen();
    document.body.append(button);
    return true;
  `);
  await game.click("#hostFullScreenTest");
  await waitFor(() => /FULLSCREEN/.test(windowState(window)), "full screen");
  await waitFor(() => windowGeometry(window).WIDTH === 1920, "the whole screen");
  assert.equal(windowGeometry(window).HEIGHT, 1080);
  await game.run("await document.exitFullscreen(); return true;");
  await backFromFullScreen(game, window);
  await game.stop();
});

test("relaunch starts the same program with the same arguments; the old one exits 0", async () => {
  const home = makeHome();
  const token = `--test-run=${process.pid}-${Date.now()}`;
  // The command line's rendering choice wins over this machine's, in both runs.
  const args = [token, "deux mots", "--compositing=on"];
  const game = await startGame(home, args);
  const command = processesRunning([OLVANE, "--automation", ...args]);
  assert.equal(command.length, 1, "WebKitWebDriver passes the arguments as given");
  const [old] = command;

  await game.last("hostBridge.process.relaunch(); return true;");
  await waitFor(() => exitCodes(home).length === 1, "the old process to end");
  const successors = await waitFor(() => {
    const running = processesRunning([OLVANE, "--automation", ...args]);
    return running.length === 1 && running[0] !== old ? running : null;
  }, "the successor");
  // Both runs write to the driver's log; the successor's line comes once it holds the saves.
  const choices = () => readFileSync(home.log, "utf8").match(/^olvane: compositing .*$/gm) ?? [];
  await waitFor(() => choices().length === 2, "the successor's rendering line");
  assert.deepEqual(choices(), Array(2).fill("olvane: compositing on: asked with --compositing=on"));
  await game.stop();
  await endProcess(successors[0], "the successor to end");
  assert.deepEqual(exitCodes(home), ["0"]);
});

test("the bridge refuses wrong keys, foreign frames and addresses outside its scope", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const answers = await game.run(`
    const settle = (promise) => promise.then((v) => ["resolved", v ?? null], (e) => ["rejected", String(e)]);
    const raw = (request) => window.webkit.messageHandlers.olvane.postMessage(JSON.stringify(request));
    const frame = document.createElement("iframe");
    frame.sandbox = "allow-scripts";
    frame.srcdoc = \`<script>
      const post = (r) => window.webkit.messageHandlers.olvane.postMessage(JSON.stringify(r));
      post({ op: "window.close", label: "main" }).then(
        () => parent.postMessage(["resolved", typeof window.hostBridge], "*"),
        (e) => parent.postMessage(["rejected", String(e), typeof window.hostBridge], "*"));
    <\\/script>\`;
    const fromFrame = new Promise((ok) => addEventListener("message", (e) => ok(e.data), { once: true }));
    document.body.append(frame);
    const foreign = document.createElement("iframe");
    foreign.src = "https://olvane.example/";
    document.body.append(foreign);
    await new Promise((ok) => setTimeout(ok, 500));
    return {
      wrongKey: await settle(raw({ key: "HelloWorldHelloWorld", op: "window.close", label: "main" })),
      noKey: await settle(raw({ op: "process.relaunch" })),
      frame: await fromFrame,
      foreignFrame: foreign.contentDocument ? foreign.contentDocument.URL : "loaded elsewhere",
      outside: await settle(hostBridge.opener.openUrl("file:///etc/passwd")),
      script: await settle(hostBridge.opener.openUrl("javascript:alert(1)")),
      inside: await settle(hostBridge.opener.openUrl("https://olvane.example/profil/ana")),
      offers: [Object.keys(hostBridge).sort(), Object.isFrozen(hostBridge), "exit" in hostBridge.process],
    };
  `);
  assert.deepEqual(answers, {
    wrongKey: ["rejected", "Error: window.close not allowed: wrong invoke key"],
    noKey: ["rejected", "Error: process.relaunch not allowed: wrong invoke key"],
    frame: ["rejected", "Error: window.close not allowed: wrong invoke key", "undefined"],
    foreignFrame: "about:blank",
    outside: ["rejected", "Not allowed to open url file:///etc/passwd"],
    script: ["rejected", "Not allowed to open url javascript:alert(1)"],
    inside: ["resolved", null],
    offers: [["opener", "process", "updater", "window"], true, false],
  });
  await waitFor(() => openedAddresses(home).length === 1, "the default handler");
  assert.deepEqual(openedAddresses(home), ["https://olvane.example/profil/ana"]);

  // The page cannot be taken away from its origin.
  await game.run(`location.href = "https://olvane.example/"; return true;`);
  await sleep(500);
  assert.equal(await game.run("return location.href;"), "olvane://app/index.html");
  assert.equal(exitCodes(home).length, 0, "nothing closed the window");
  await game.stop();
});

test("page code that wraps what the bridge uses never sees the invoke key", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const found = await game.run(`
    // Everything a page could wrap to catch the request on its way out.
    const seen = [];
    const call = Reflect.apply;
    const note = (value) => {
      try {
        seen.push(typeof value === "string" ? value : typeof value === "function" ? "function" : Object.prototype.toString.call(value));
      } catch {}
    };
    const wrap = (owner, name) => {
      const original = owner[name];
      owner[name] = function (...args) {
        args.forEach(note);
        return call(original, this, args);
      };
    };
    const handler = window.webkit.messageHandlers.olvane;
    wrap(JSON, "stringify");
    wrap(window, "String");
    wrap(Reflect, "apply");
    wrap(Promise.prototype, "then");
    wrap(Function.prototype, "bind");
    wrap(String.prototype, "concat");
    wrap(handler, "postMessage");
    const settle = (promise) => promise.then((v) => ["resolved", v ?? null], (e) => ["rejected", String(e)]);
    const answers = [
      await settle(hostBridge.opener.openUrl("file:///etc/hostname")),
      await settle(hostBridge.opener.openUrl("https://olvane.example/profil/bo")),
    ];
    return { answers, seen };
  `);
  assert.deepEqual(found.answers, [
    ["rejected", "Not allowed to open url file:///etc/hostname"],
    ["resolved", null],
  ]);
  const z85Key = /^[0-9a-zA-Z.\-:+=^!/*?&<>()[\]{}@%$#]{20}$/;
  assert.deepEqual(
    found.seen.filter((/** @type {string} */ value) => z85Key.test(value) || value.includes('"key"')),
    [],
  );
  await game.stop();
});

test("the strip's window buttons minimize, maximize and restore, and close after saving", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const window = gameWindow();
  assert.equal(await game.run("return getComputedStyle(document.getElementById('wctl')).display;"), "flex");
  const press = (/** @type {string} */ id) => game.run(`document.getElementById("${id}").click(); return true;`);
  await press("wmax");
  await waitFor(() => /MAXIMIZED_VERT/.test(windowState(window)), "maximized");
  await press("wmax");
  await waitFor(() => !/MAXIMIZED/.test(windowState(window)), "restored");
  await press("wmin");
  await waitFor(() => /_NET_WM_STATE_HIDDEN/.test(windowState(window)), "minimized");

  // Seven presses and the close in one go: the record the next start reads is the
  // one the close button wrote.
  await game.last(`
    const card = document.getElementById("card");
    for (let i = 0; i < 7; i++) card.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, clientX: 300, clientY: 500 }));
    document.getElementById("wclose").click();
    return true;`);
  await waitFor(() => exitCodes(home).length === 1, "the program to end");
  await game.stop();
  assert.deepEqual(exitCodes(home), ["0"]);
  const next = await startGame(home);
  assert.equal(await next.run(`return JSON.parse(localStorage.getItem("olvaneSave")).clicks;`), 7);
  await next.stop();
});

test("a kept H.264 video plays behind the game; without one the page's own address stays black", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const clip = readFileSync(makeVideo()).toString("base64");
  await game.run(
    `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
    const db = await new Promise((ok, ko) => {
      const open = indexedDB.open("olvaneFonds", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("clips");
      open.onsuccess = () => ok(open.result);
      open.onerror = () => ko(open.error);
    });
    await new Promise((ok, ko) => {
      const tx = db.transaction("clips", "readwrite");
      tx.objectStore("clips").put(new Blob([bytes], { type: "video/mp4" }), 0);
      tx.oncomplete = ok;
      tx.onerror = () => ko(tx.error);
    });
    db.close();
    location.reload();
    return true;`,
    [clip],
  );
  const state = `
    await new Promise((ok) => setTimeout(ok, 200));
    const v = document.getElementById("bg");
    return { kept: (v.getAttribute("src") || "").startsWith("blob:"), on: v.classList.contains("on"),
             time: v.currentTime, failed: v.error !== null };`;
  await waitFor(async () => {
    const seen = await game.run(state).catch(() => null);
    return seen && seen.kept && seen.on && seen.time > 0.2 && !seen.failed;
  }, "the kept video to play");

  await game.run(`
    await new Promise((ok, ko) => {
      const open = indexedDB.open("olvaneFonds", 1);
      open.onsuccess = () => {
        const tx = open.result.transaction("clips", "readwrite");
        tx.objectStore("clips").delete(0);
        tx.oncomplete = () => (open.result.close(), ok());
        tx.onerror = () => ko(tx.error);
      };
    });
    location.reload();
    return true;`);
  await waitFor(async () => {
    const seen = await game.run(state).catch(() => null);
    return seen && !seen.kept && !seen.on && seen.failed;
  }, "the background to fail to black");
  await game.stop();
});

test("PLEIN ÉCRAN and F11 take the window to full screen and back", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const window = gameWindow();
  await game.click("#plein");
  await waitFor(() => /FULLSCREEN/.test(windowState(window)), "full screen");
  const f11 = "\uE03B";
  await game.press(f11);
  await backFromFullScreen(game, window);
  await game.press(f11);
  await waitFor(() => /FULLSCREEN/.test(windowState(window)), "full screen by F11");
  await game.stop();
});

// Start-up, memory, smoothness, processor time and input latency of the desktop
// program, side by side in one run with a bare WebKitGTK window on the same page and
// Chromium's app mode, on a new game, on a game under way (buildings producing,
// gauges filling) and on that game with a kept 720p H.264 loop behind it:
//   shell/host/tests/with-display.sh node shell/host/bench/bench.mjs [--runs 3] [--only video]
//     [--program "as shipped,Chromium"] [--still halo,monte]
// Each start goes through phases: left alone with its window focused, left alone with
// another window focused, minimized, pressed ten times a second and pressed 25 times
// a second, the presses real pointer presses through the X server (olvane-bench-presses).
// Beside processor time, each phase tells the area the program painted, as the X
// server saw it (olvane-bench-painted). --still holds the named keyframe animations
// still in every program, to tell what each one costs.
// Prints medians; fails on no number, never on a number's value.
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { servePage } from "../../../tools/serve.mjs";
import { RANKS } from "../../../game/tables.js";
import { makeVideo } from "../../../tests/page/video.mjs";
import { UNDER_WAY_TOTAL, memoryOf, sleep, statFields, tree, underWay } from "./proc.mjs";
import { median, quantile } from "../../../tools/statistics.mjs";

const args = process.argv.slice(2);
const option = (/** @type {string} */ name) => (args.includes(name) ? args[args.indexOf(name) + 1] : "");
const runs = Number(option("--runs")) || 3;
const only = option("--only");
// Programs whose name holds one of these words, every program without.
const programs = option("--program").split(",");
const still = option("--still");
const BENCH_HOST = resolve("build/shell/host/olvane-bench-host");
const PRESSES = resolve("build/shell/host/olvane-bench-presses");
const PAINTED = resolve("build/shell/host/olvane-bench-painted");
const PAGE = resolve("build/page/index.html");

// The page's side, before its own scripts. It counts the page's own animation frames
// by wrapping requestAnimationFrame, so it asks for no frame of its own: a page that
// stops its frame loop when nothing moves shows 0 here. Every half second it reports
// the frames so far, the frames the kept background video decoded, the card's
// centre, and for each real press since the last report (in the order they came)
// the clock's time when the page's handler got it and, for a press on the card, when
// the big counter next changed. Times are the wall clock's, in ms.
const probe = `(() => {
  const request = globalThis.requestAnimationFrame.bind(globalThis);
  let frames = 0, last = -1;
  globalThis.requestAnimationFrame = (callback) => request((now) => {
    if (now !== last) {
      if (last < 0) console.log("BENCH first-frame " + (performance.timeOrigin + now).toFixed(1));
      last = now;
      frames++;
    }
    callback(now);
  });
  const clock = () => performance.timeOrigin + performance.now();
  let waiting = [], presses = [];
  addEventListener("pointerdown", (event) => {
    if (!event.isTrusted) return;
    if (event.target instanceof Element && event.target.closest("#card")) waiting.push(clock());
    else presses.push([clock(), null]);
  }, true);
  const counted = () => {
    const now = clock();
    for (const handled of waiting) presses.push([handled, now]);
    waiting = [];
  };
  let observing = false;
  setInterval(() => {
    const counter = ["olvanen", "olvaneu"].map((id) => document.getElementById(id));
    if (!observing && counter.every(Boolean)) {
      observing = true;
      const observer = new MutationObserver(counted);
      for (const node of counter) observer.observe(node, { subtree: true, childList: true, characterData: true });
    }
    // Frames the video element decoded, which both engines tell; WebKit without
    // compositing paints the video with the page and never calls a presented-frame
    // callback, and its count of dropped frames can run ahead of its total.
    const bg = document.getElementById("bg");
    const playing = Boolean(bg?.classList.contains("on"));
    const video = playing ? bg.getVideoPlaybackQuality().totalVideoFrames : 0;
    const box = document.getElementById("card")?.getBoundingClientRect();
    const card = box ? [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)] : null;
    const at = clock();
    console.log("BENCH report " + JSON.stringify({ at, frames, video, playing, card, presses }));
    presses = [];
  }, 500);
})();`;

// Holds the --still animations at rest, those that start later too: cancelled, so
// that the page's own stepping of its decorations no longer sees them.
const holdStill = `(() => {
  const still = new Set(${JSON.stringify(still.split(",").filter(Boolean))});
  setInterval(() => {
    for (const animation of document.getAnimations()) {
      if (animation instanceof CSSAnimation && still.has(animation.animationName)) animation.cancel();
    }
  }, 100);
})();`;

/** Resident and proportional memory of a process tree, MiB. */
function memory(/** @type {number} */ root) {
  let rss = 0;
  let pss = 0;
  for (const pid of tree(root)) {
    try {
      const m = memoryOf(pid);
      rss += m.rss;
      pss += m.pss;
    } catch {
      // gone or not ours to read
    }
  }
  return { rss, pss };
}

/** Processor time (user and system) of a process tree so far, in clock ticks. */
function treeTicks(/** @type {number} */ root) {
  let ticks = 0;
  for (const pid of tree(root)) {
    const fields = statFields(pid); // null once gone
    if (fields) ticks += Number(fields[11]) + Number(fields[12]);
  }
  return ticks;
}

const TICKS_PER_SECOND = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout) || 100;

/**
 * The X server that with-display.sh started beside this script: it draws what the
 * programs send it, so its time is counted apart. 0 when there is none.
 */
function xServer() {
  const sibling = tree(process.ppid).find((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, "utf8").trim() === "Xvfb";
    } catch {
      return false;
    }
  });
  return sibling ?? 0;
}

/** Busy and total processor time of the whole machine so far, in clock ticks. */
function machineTicks() {
  const ticks = readFileSync("/proc/stat", "utf8").split("\n")[0].trim().split(/\s+/).slice(1).map(Number);
  const idle = ticks[3] + ticks[4];
  const total = ticks.reduce((a, b) => a + b, 0);
  return { busy: total - idle, total };
}

/** @param {string[]} argv */
const xdotool = (...argv) => spawnSync("xdotool", argv, { encoding: "utf8" }).stdout.trim();

/** The visible window of a process tree, or "" while it has none. */
function windowOf(/** @type {number} */ root) {
  for (const pid of tree(root)) {
    const found = xdotool("search", "--onlyvisible", "--pid", String(pid)).split("\n")[0];
    if (found) return found;
  }
  return "";
}

/**
 * @typedef {{ at: number, frames: number, video: number, playing: boolean,
 *   card: [number, number] | null, presses: [number, number | null][] }} Report
 * @typedef {{ window: string, pid: number, reports: Report[] }} Started
 * @typedef {{ fps: number, videoFps: number, treeCpu: number, xCpu: number, cpu: number, painted: number,
 *   sent: number, pressRate: number, presses: { toHandler: number, toCount: number }[] }} PhaseFigures
 * @typedef {{ name: string, settle: number, seconds?: number, presses?: { count: number, perSecond: number },
 *   setUp?: (started: Started) => Promise<(() => Promise<void>) | void> }} Phase
 */

/**
 * Starts counting what `window` paints for `seconds`; the promise gives pixels.
 * @param {string} window
 * @param {number} seconds
 * @returns {Promise<number>}
 */
function countPainted(window, seconds) {
  const counter = spawn(PAINTED, [window, String(seconds)], { stdio: ["ignore", "pipe", "inherit"] });
  let text = "";
  counter.stdout.on("data", (chunk) => (text += chunk));
  return new Promise((done) => counter.once("exit", () => done(Number(/^painted (\d+)/.exec(text)?.[1] ?? NaN))));
}

/** Opens a small window of another program and gives it the focus, as a player's other window takes it. */
async function focusAnotherWindow() {
  const other = spawn("xmessage", ["-geometry", "+20+20", "Une autre fenêtre"], { stdio: "ignore" });
  let id = "";
  for (let i = 0; i < 100 && !id; i++) {
    await sleep(50);
    id = windowOf(/** @type {number} */ (other.pid));
  }
  if (id) xdotool("windowactivate", "--sync", id);
  return async () => {
    other.kill();
    await new Promise((done) => other.once("exit", done));
  };
}

// Each phase starts with the program's window brought to the front and focused.
/** @type {Phase[]} */
const PHASES = [
  { name: "left alone, window focused", settle: 1000, seconds: 5 },
  { name: "left alone, another window focused", settle: 1000, seconds: 5, setUp: focusAnotherWindow },
  {
    name: "minimized",
    settle: 1500,
    seconds: 5,
    setUp: async (started) => void xdotool("windowminimize", "--sync", started.window),
  },
  { name: "pressed 10 times a second", settle: 500, presses: { count: 50, perSecond: 10 } },
  { name: "pressed 25 times a second", settle: 500, presses: { count: 125, perSecond: 25 } },
];

// How long a phase waits after its measure for the page's next report.
const REPORT_WAIT_MS = 1200;

// Node's high-resolution clock is CLOCK_MONOTONIC, the X server's clock on Xorg and Xvfb.
const wallClockAhead = () => Date.now() - Number(process.hrtime.bigint() / 1000000n);

/**
 * Presses the card `count` times, `perSecond` a second, through the X server: the
 * pointer onto the card's centre, then olvane-bench-presses, which tells the X
 * server's time of each press. The times on the wall clock.
 * @param {Started} started
 * @param {number} count
 * @param {number} perSecond
 * @returns {Promise<number[]>}
 */
async function pressCard(started, count, perSecond) {
  const card = started.reports.findLast((r) => r.card)?.card;
  if (!card) return [];
  xdotool("mousemove", "--window", started.window, String(card[0]), String(card[1]));
  const presses = spawn(PRESSES, [String(count), String(perSecond)], { stdio: ["ignore", "pipe", "inherit"] });
  let text = "";
  presses.stdout.on("data", (chunk) => (text += chunk));
  await new Promise((done) => presses.once("exit", done));
  const ahead = wallClockAhead();
  return [...text.matchAll(/^press (\d+)$/gm)].map(([, time]) => Number(time) + ahead);
}

/**
 * Pairs each press the X server stamped with the press the page got in the same
 * place in order (a press the page has not got yet pairs with none): the delays from
 * the X event to the page's handler and, for a press on the card, to the counter's
 * change.
 * @param {number[]} sent wall-clock times of the X events
 * @param {[number, number | null][]} got the page's presses, handler and count times
 */
function delays(sent, got) {
  const inOrder = [...got].sort((a, b) => a[0] - b[0]);
  return sent
    .map((at, i) => inOrder[i] && { toHandler: inOrder[i][0] - at, toCount: (inOrder[i][1] ?? NaN) - at })
    .filter(Boolean);
}

/**
 * One phase of a running program: its preparation, a pause for it to take effect,
 * then the processor time of the program's tree, of the X server and of the whole
 * machine (other users included) and the page's frames while it lasts.
 * @param {Started} started
 * @param {Phase} phase
 * @returns {Promise<PhaseFigures>}
 */
async function runPhase(started, phase) {
  xdotool("windowactivate", "--sync", started.window);
  const undo = await phase.setUp?.(started);
  await sleep(phase.settle);
  const x = xServer();
  const snapshot = () => ({
    at: Date.now(),
    machine: machineTicks(),
    tree: treeTicks(started.pid),
    x: x ? treeTicks(x) : 0,
  });
  const before = snapshot();
  const pressing = phase.presses ? phase.presses.count / phase.presses.perSecond : 0;
  const painted = countPainted(started.window, phase.seconds ?? pressing);
  const sent = phase.presses ? await pressCard(started, phase.presses.count, phase.presses.perSecond) : [];
  if (phase.seconds) await sleep(phase.seconds * 1000);
  const after = snapshot();
  const paintedPixels = await painted;
  // The presses' last counts come with the next report.
  await sleep(REPORT_WAIT_MS);
  await undo?.();
  const seconds = (after.at - before.at) / 1000;
  // The page reports every half second, or less often when it is hidden or short of
  // processor time: frames count between the reports nearest the phase's ends, all
  // made in the phase's state (its settling time included).
  const within = started.reports.filter((r) => r.at >= before.at - phase.settle && r.at <= after.at + REPORT_WAIT_MS);
  const rate = (/** @type {(r: Report) => number} */ pick) =>
    within.length < 2
      ? NaN
      : ((pick(within[within.length - 1]) - pick(within[0])) * 1000) / (within[within.length - 1].at - within[0].at);
  return {
    fps: rate((r) => r.frames),
    videoFps: within.some((r) => r.playing) ? rate((r) => r.video) : NaN,
    // Percent of one core.
    treeCpu: (100 * (after.tree - before.tree)) / TICKS_PER_SECOND / seconds,
    xCpu: x ? (100 * (after.x - before.x)) / TICKS_PER_SECOND / seconds : NaN,
    cpu: (100 * (after.machine.busy - before.machine.busy)) / (after.machine.total - before.machine.total),
    // Millions of pixels a second.
    painted: paintedPixels / 1e6 / (phase.seconds ?? pressing),
    sent: sent.length,
    pressRate: sent.length / seconds,
    presses: delays(
      sent,
      started.reports.filter((r) => r.at >= before.at).flatMap((r) => r.presses),
    ),
  };
}

/**
 * One run: start, first frame, memory once the game has settled (3 s after its first
 * frame, or once a kept background video plays), then each phase in turn.
 * @param {string} command
 * @param {string[]} argv
 * @param {Record<string, string>} env
 * @param {Setup} setup
 */
async function measure(command, argv, env, { withVideo, phases: chosenPhases }) {
  const start = Date.now();
  const child = spawn(command, argv, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  const pid = /** @type {number} */ (child.pid);
  /** @type {Started} */
  const started = { window: "", pid, reports: [] };
  let text = "";
  let rest = "";
  const read = (/** @type {Buffer} */ chunk) => {
    text += chunk;
    const lines = (rest + chunk).split("\n");
    rest = lines.pop() ?? "";
    for (const line of lines) {
      const found = /BENCH report (\{.*\})/.exec(line);
      if (found) started.reports.push(JSON.parse(found[1]));
    }
  };
  child.stdout.on("data", read);
  child.stderr.on("data", read);
  const deadline = Date.now() + 30000;
  const find = (/** @type {string} */ name) => new RegExp(`BENCH ${name} ([\\d.]+)`).exec(text)?.[1];
  while (!find("first-frame") && Date.now() < deadline) await sleep(20);
  const firstFrame = Number(find("first-frame")) - start;
  const settled = () =>
    Date.now() - Number(find("first-frame")) >= 3000 && (!withVideo || started.reports.at(-1)?.playing);
  while (!settled() && Date.now() < deadline) await sleep(50);
  const mem = memory(pid);
  while (!started.window && Date.now() < deadline) {
    started.window = windowOf(pid);
    if (!started.window) await sleep(100);
  }
  /** @type {Record<string, PhaseFigures>} */
  const phases = {};
  if (started.window) {
    for (const phase of chosenPhases) {
      phases[phase.name] = await runPhase(started, phase);
    }
  }
  const rendering = /olvane: (compositing .*)/.exec(text)?.[1] ?? "";
  child.kill("SIGTERM");
  await new Promise((done) => child.once("exit", done));
  await sleep(1000); // lets the web processes of this run go before the next starts
  return { firstFrame, ...mem, phases, rendering };
}

const underWayRank = RANKS.findLastIndex(([floor]) => floor <= UNDER_WAY_TOTAL);

/** The player's video for the rank, put in the game's store as its picker keeps it. */
function keptVideo(/** @type {string} */ file, /** @type {number} */ rank) {
  const bytes = readFileSync(file).toString("base64");
  // Requests on the store run in the order they were made: this one, made before the
  // page's modules run, is written before the game reads its background.
  return `{
    const bytes = Uint8Array.from(atob("${bytes}"), (c) => c.charCodeAt(0));
    const open = indexedDB.open("olvaneFonds", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("clips");
    open.onsuccess = () => {
      const tx = open.result.transaction("clips", "readwrite");
      tx.objectStore("clips").put(new Blob([bytes], { type: "video/mp4" }), ${rank});
      tx.oncomplete = () => open.result.close();
    };
  }`;
}

// What each scenario finds in storage when the page starts, written before the
// game reads it: nothing, a game about a minute in with three kinds of building, or
// that game with a 720p H.264 loop kept for its rank; and its phases.
const everyPhase = PHASES.map((phase) => phase.name);
/** @type {Record<string, { seed: () => string, phases: string[] }>} */
const SCENARIOS = {
  "new game": { seed: () => `localStorage.removeItem("olvaneSave");`, phases: everyPhase },
  "game under way": { seed: () => underWay, phases: everyPhase },
  "game under way, 720p video": {
    seed: () => `${underWay}\n${keptVideo(makeVideo({ width: 1280, height: 720, seconds: 6 }), underWayRank)}`,
    phases: ["left alone, window focused", "pressed 10 times a second"],
  },
};

const work = mkdtempSync(join(tmpdir(), "olvane-bench-"));
const chromiumPage = join(work, "page");
mkdirSync(chromiumPage);
const page = readFileSync(PAGE, "utf8");
/** Each scenario's script for the WebKit windows, and its page for Chromium. */
const setups = Object.entries(SCENARIOS)
  .filter(([name]) => name.includes(only))
  .map(([name, { seed, phases }], i) => {
    // A player who chose to play without an account: no sign-in form over the card.
    const script = `${seed()}\nlocalStorage.setItem("olvaneHorsLigne", "1");\n${probe}\n${still ? holdStill : ""}`;
    const file = join(work, `probe${i}.js`);
    writeFileSync(file, script);
    writeFileSync(join(chromiumPage, `page${i}.html`), page.replace("<head>", `<head><script>${script}</script>`));
    const withVideo = name.includes("video");
    return { name, file, html: `page${i}.html`, withVideo, phases: PHASES.filter((p) => phases.includes(p.name)) };
  });
const server = await servePage(chromiumPage);
/**
 * A folder of its own for each start: what one start kept (the video a scenario
 * stores for its rank, say) would otherwise play in the next scenario's start.
 */
const freshFolder = () => mkdtempSync(join(work, "profile-"));
const freshHome = () => {
  const folder = freshFolder();
  return { XDG_DATA_HOME: join(folder, "data"), XDG_CACHE_HOME: join(folder, "cache") };
};

/**
 * @typedef {{firstFrame: number, rss: number, pss: number, phases: Record<string, PhaseFigures>,
 *   rendering: string}} Run
 * @typedef {{file: string, html: string, withVideo: boolean, phases: Phase[]}} Setup
 */
/** @type {Record<string, (setup: Setup) => Promise<Run>>} */
const variants = {
  "olvane (as shipped)": (setup) => measure(BENCH_HOST, ["ours", setup.file], freshHome(), setup),
  "olvane, compositing on": (setup) => measure(BENCH_HOST, ["ours", setup.file, "--compositing=on"], freshHome(), setup),
  "olvane, browser cache model": (setup) =>
    measure(BENCH_HOST, ["ours", setup.file, "--browser-cache"], freshHome(), setup),
  "bare WebKitGTK window": (setup) => measure(BENCH_HOST, ["bare", setup.file, PAGE], freshHome(), setup),
  "Chromium app mode": (setup) =>
    measure(
      "/usr/bin/chromium",
      [
        `--app=${server.url}${setup.html}`,
        `--user-data-dir=${freshFolder()}`,
        "--no-sandbox",
        "--no-first-run",
        "--window-size=1360,860",
        "--enable-logging=stderr",
        "--disable-background-networking",
        "--disable-component-update",
      ],
      {},
      setup,
    ),
};
const chosen = Object.entries(variants).filter(([name]) => programs.some((word) => name.includes(word)));

/** @type {Record<string, Record<string, Run[]>>} */
const results = Object.fromEntries(
  setups.map((setup) => [setup.name, Object.fromEntries(chosen.map(([name]) => [name, []]))]),
);
for (let i = 0; i < runs; i++) {
  for (const setup of setups) {
    for (const [name, run] of chosen) results[setup.name][name].push(await run(setup));
  }
}
await server.close();
rmSync(work, { recursive: true, force: true });


console.log(`medians of ${runs} interleaved runs, under this display`);
if (still) console.log(`held still: ${still}`);
for (const [name, list] of Object.entries(Object.values(results)[0] ?? {})) {
  const line = list.find((r) => r.rendering)?.rendering;
  if (line) console.log(`${name}: ${line}`);
}
console.log("processor time in % of one core over each phase; machine: all its cores, all users");
let missing = false;
const cell = (/** @type {number} */ value, /** @type {number} */ digits = 0) => {
  missing ||= !Number.isFinite(value);
  return value.toFixed(digits);
};
for (const [scenario, byVariant] of Object.entries(results)) {
  const withVideo = scenario.includes("video");
  console.log(`\n${scenario.padEnd(30)} first frame   RSS total   PSS total`);
  for (const [name, list] of Object.entries(byVariant)) {
    const m = (/** @type {(r: Run) => number} */ pick) => cell(median(list.map(pick)));
    console.log(
      `${name.padEnd(30)} ${m((r) => r.firstFrame).padStart(8)} ms ${m((r) => r.rss).padStart(7)} MiB ` +
        `${m((r) => r.pss).padStart(7)} MiB`,
    );
  }
  const phaseNames = Object.keys(Object.values(byVariant)[0]?.[0]?.phases ?? {});
  for (const phaseName of phaseNames) {
    const pressed = PHASES.find((p) => p.name === phaseName)?.presses;
    console.log(
      `  ${phaseName.padEnd(34)} frames/s${withVideo ? "  video decoded/s" : ""}  CPU program  X server  machine` +
        "  painted Mpx/s" +
        (pressed ? "  presses/s  seen/sent  counted ≤ 100 ms  to handler p99  to count p50, p99" : ""),
    );
    for (const [name, list] of Object.entries(byVariant)) {
      const figures = list.map((r) => r.phases[phaseName]).filter(Boolean);
      const m = (/** @type {keyof PhaseFigures} */ key, /** @type {number} */ digits = 0) =>
        cell(median(figures.map((f) => /** @type {number} */ (f[key]))), digits);
      const video = () => cell(median(figures.map((f) => f.videoFps)), 1).padStart(15);
      let line =
        `  ${name.padEnd(34)} ${m("fps", 1).padStart(8)}${withVideo ? ` ${video()}` : ""} ` +
        `${m("treeCpu").padStart(10)} % ${m("xCpu").padStart(7)} % ${m("cpu").padStart(6)} %` +
        `${m("painted", 2).padStart(15)}`;
      if (pressed) {
        // Every press of every run, pooled: a p99 needs more presses than one run makes.
        const presses = figures.flatMap((f) => f.presses);
        const sent = figures.reduce((sum, f) => sum + f.sent, 0);
        const toHandler = presses.map((p) => p.toHandler);
        const toCount = presses.map((p) => p.toCount);
        const inTime = (100 * toCount.filter((ms) => ms <= 100).length) / sent;
        line +=
          `  ${m("pressRate", 1).padStart(9)} ${`${presses.length}/${sent}`.padStart(10)}` +
          ` ${`${cell(inTime, 1)} %`.padStart(16)}` +
          ` ${`${cell(quantile(toHandler, 0.99))} ms`.padStart(15)}` +
          ` ${`${cell(quantile(toCount, 0.5))}, ${cell(quantile(toCount, 0.99))} ms`.padStart(18)}`;
      }
      console.log(line);
    }
  }
  const ours = byVariant["olvane (as shipped)"];
  const bare = byVariant["bare WebKitGTK window"];
  if (ours && bare) {
    const ratio = (/** @type {(r: Run) => number} */ pick) =>
      (median(ours.map(pick)) / median(bare.map(pick))).toFixed(3);
    console.log(`olvane / bare WebKitGTK: first frame ×${ratio((r) => r.firstFrame)}, RSS ×${ratio((r) => r.rss)}`);
  }
}
if (missing) {
  console.error("bench: some runs gave no figure (NaN above)");
  process.exitCode = 1;
}

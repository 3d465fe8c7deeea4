// Start-up, memory, smoothness and processor time of the desktop program, side by
// side in one run with a bare WebKitGTK window on the same page and Chromium's app
// mode, on a new game, on a game under way (buildings producing, gauges filling) and
// on that game with a kept 720p H.264 loop behind it:
//   shell/host/tests/with-display.sh node shell/host/bench/bench.mjs [--runs 7] [--only video]
// Prints medians; fails on no number.
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { servePage } from "../../../tools/serve.mjs";
import { RANKS } from "../../../game/tables.js";
import { makeVideo } from "../../../tests/page/video.mjs";
import { UNDER_WAY_TOTAL, memoryOf, sleep, statFields, tree, underWay } from "./proc.mjs";

const args = process.argv.slice(2);
const option = (/** @type {string} */ name) => (args.includes(name) ? args[args.indexOf(name) + 1] : "");
const runs = Number(option("--runs")) || 7;
const only = option("--only");
const BENCH_HOST = resolve("build/shell/host/olvane-bench-host");
const PAGE = resolve("build/page/index.html");

// Reports the first animation frame (wall clock), then the frame rate over 3 s
// starting 3 s after it (or once a kept background video plays) with the game left
// alone, with the frames the background video presented over the same time, then
// the frame rate over the next 3 s while the card is pressed ten times a second
// (numbers, sparks, sounds).
const probe = `(() => {
  let first = 0, from = 0, at = 0, count = 0, clicking = 0, videoFrames = 0;
  const bg = () => document.getElementById("bg");
  const videoPlays = () => Boolean(bg()?.classList.contains("on"));
  const videoComing = () => (bg()?.getAttribute("src") ?? "").startsWith("blob:") && !videoPlays();
  const countVideo = () => {
    videoFrames++;
    bg().requestVideoFrameCallback(countVideo);
  };
  const press = () => {
    const card = document.getElementById("card");
    const box = card.getBoundingClientRect();
    const point = { clientX: box.left + box.width * (0.2 + 0.6 * Math.random()),
                    clientY: box.top + box.height * (0.2 + 0.6 * Math.random()), bubbles: true, cancelable: true };
    card.dispatchEvent(new PointerEvent("pointerdown", point));
    setTimeout(() => card.dispatchEvent(new PointerEvent("pointerup", point)), 40);
  };
  const report = (name, now) => {
    console.log("BENCH " + name + " " + (((count - at) * 1000) / (now - from)).toFixed(1));
    from = now;
    at = count;
  };
  const tick = (now) => {
    count++;
    if (!first) {
      first = now;
      console.log("BENCH first-frame " + (performance.timeOrigin + now).toFixed(1));
    } else if (!from && now - first >= 3000 && !videoComing()) {
      from = now;
      at = count;
      console.log("BENCH counting " + (performance.timeOrigin + now).toFixed(1));
      if (videoPlays()) bg().requestVideoFrameCallback(countVideo);
    } else if (from && !clicking && now - from >= 3000) {
      // WebKit without compositing paints the video with the page and announces no
      // presented frame: no figure then, rather than a false zero.
      if (videoFrames) console.log("BENCH video-fps " + ((videoFrames * 1000) / (now - from)).toFixed(1));
      report("idle-fps", now);
      clicking = setInterval(press, 100);
    } else if (clicking && now - from >= 3000) {
      report("clicking-fps", now);
      clearInterval(clicking);
      return;
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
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

/**
 * One run: start, first frame, memory when the frames start being counted, frame
 * rates, and while they were counted the processor time of the program's process
 * tree, of the X server, and how busy the whole machine was (other users included).
 * @param {string} command
 * @param {string[]} argv
 * @param {Record<string, string>} env
 */
async function measure(command, argv, env) {
  const start = Date.now();
  const child = spawn(command, argv, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  let text = "";
  child.stdout.on("data", (chunk) => (text += chunk));
  child.stderr.on("data", (chunk) => (text += chunk));
  const deadline = Date.now() + 30000;
  const find = (/** @type {string} */ name) => new RegExp(`BENCH ${name} ([\\d.]+)`).exec(text)?.[1];
  while (!find("first-frame") && Date.now() < deadline) await sleep(20);
  const firstFrame = Number(find("first-frame")) - start;
  while (!find("counting") && Date.now() < deadline) await sleep(20);
  const mem = memory(/** @type {number} */ (child.pid));
  const x = xServer();
  const xTicks = () => (x ? treeTicks(x) : 0);
  const before = { machine: machineTicks(), tree: treeTicks(/** @type {number} */ (child.pid)), x: xTicks() };
  const startedAt = Date.now();
  while (!find("clicking-fps") && Date.now() < deadline) await sleep(50);
  const after = { machine: machineTicks(), tree: treeTicks(/** @type {number} */ (child.pid)), x: xTicks() };
  const seconds = (Date.now() - startedAt) / 1000;
  const cpu = (100 * (after.machine.busy - before.machine.busy)) / (after.machine.total - before.machine.total);
  // Percent of one core over the counted frames.
  const treeCpu = (100 * (after.tree - before.tree)) / TICKS_PER_SECOND / seconds;
  const xCpu = x ? (100 * (after.x - before.x)) / TICKS_PER_SECOND / seconds : NaN;
  const idleFps = Number(find("idle-fps"));
  const clickingFps = Number(find("clicking-fps"));
  const videoFps = Number(find("video-fps"));
  child.kill("SIGTERM");
  await new Promise((done) => child.once("exit", done));
  await sleep(1000); // lets the web processes of this run go before the next starts
  return { firstFrame, ...mem, idleFps, clickingFps, videoFps, treeCpu, xCpu, cpu };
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
// that game with a 720p H.264 loop kept for its rank.
/** @type {Record<string, () => string>} */
const SCENARIOS = {
  "new game": () => `localStorage.removeItem("olvaneSave");`,
  "game under way": () => underWay,
  "game under way, 720p video": () =>
    `${underWay}\n${keptVideo(makeVideo({ width: 1280, height: 720, seconds: 6 }), underWayRank)}`,
};

const work = mkdtempSync(join(tmpdir(), "olvane-bench-"));
const chromiumPage = join(work, "page");
mkdirSync(chromiumPage);
const page = readFileSync(PAGE, "utf8");
/** Each scenario's script for the WebKit windows, and its page for Chromium. */
const setups = Object.entries(SCENARIOS)
  .filter(([name]) => name.includes(only))
  .map(([name, seed], i) => {
  // A player who chose to play without an account: no sign-in form over the card.
  const script = `${seed()}\nlocalStorage.setItem("olvaneHorsLigne", "1");\n${probe}`;
  const file = join(work, `probe${i}.js`);
  writeFileSync(file, script);
  writeFileSync(join(chromiumPage, `page${i}.html`), page.replace("<head>", `<head><script>${script}</script>`));
  return { name, file, html: `page${i}.html` };
});
const server = await servePage(chromiumPage);
const home = { XDG_DATA_HOME: join(work, "data"), XDG_CACHE_HOME: join(work, "cache") };

/**
 * @typedef {{firstFrame: number, rss: number, pss: number, idleFps: number, clickingFps: number,
 *   videoFps: number, treeCpu: number, xCpu: number, cpu: number}} Run
 */
/** @type {Record<string, (setup: {file: string, html: string}) => Promise<Run>>} */
const variants = {
  "olvane (as shipped)": ({ file }) => measure(BENCH_HOST, ["ours", file], home),
  "olvane, compositing on": ({ file }) => measure(BENCH_HOST, ["ours", file, "--compositing=on"], home),
  "olvane, browser cache model": ({ file }) => measure(BENCH_HOST, ["ours", file, "--browser-cache"], home),
  "bare WebKitGTK window": ({ file }) => measure(BENCH_HOST, ["bare", file, PAGE], home),
  "Chromium app mode": ({ html }) =>
    measure(
      "/usr/bin/chromium",
      [
        `--app=${server.url}${html}`,
        `--user-data-dir=${join(work, "chromium")}`,
        "--no-sandbox",
        "--no-first-run",
        "--window-size=1360,860",
        "--enable-logging=stderr",
        "--disable-background-networking",
        "--disable-component-update",
      ],
      {},
    ),
};

/** @type {Record<string, Record<string, Run[]>>} */
const results = Object.fromEntries(
  setups.map((setup) => [setup.name, Object.fromEntries(Object.keys(variants).map((name) => [name, []]))]),
);
for (let i = 0; i < runs; i++) {
  for (const setup of setups) {
    for (const [name, run] of Object.entries(variants)) results[setup.name][name].push(await run(setup));
  }
}
await server.close();
rmSync(work, { recursive: true, force: true });

const median = (/** @type {number[]} */ values) => {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};
console.log(`medians of ${runs} interleaved runs, under this display (software rendering)`);
console.log("processor time in % of one core while the frames were counted; machine: all its cores, all users");
let missing = false;
/** Presented video frames per second, when the engine reports them. */
const shown = (/** @type {Run[]} */ list) => {
  const value = median(list.map((r) => r.videoFps));
  return Number.isFinite(value) ? value.toFixed(1) : "not told";
};
for (const [scenario, byVariant] of Object.entries(results)) {
  const withVideo = scenario.includes("video");
  console.log(
    `\n${scenario.padEnd(30)} first frame   RSS total   PSS total  frames/s idle, clicking  video frames/s` +
      `   CPU program  X server  machine`,
  );
  for (const [name, list] of Object.entries(byVariant)) {
    const m = (/** @type {keyof Run} */ key, /** @type {number} */ digits = 0) => {
      const value = median(list.map((r) => r[key]));
      missing ||= !Number.isFinite(value);
      return value.toFixed(digits);
    };
    console.log(
      `${name.padEnd(30)} ${m("firstFrame").padStart(8)} ms ${m("rss").padStart(7)} MiB ` +
        `${m("pss").padStart(7)} MiB ${m("idleFps", 1).padStart(12)} ${m("clickingFps", 1).padStart(10)} ` +
        `${(withVideo ? shown(list) : "-").padStart(15)} ${m("treeCpu").padStart(11)} % ` +
        `${m("xCpu").padStart(7)} % ${m("cpu").padStart(6)} %`,
    );
  }
  const ours = byVariant["olvane (as shipped)"];
  const bare = byVariant["bare WebKitGTK window"];
  const ratio = (/** @type {(r: Run) => number} */ pick) =>
    (median(ours.map(pick)) / median(bare.map(pick))).toFixed(3);
  console.log(`olvane / bare WebKitGTK: first frame ×${ratio((r) => r.firstFrame)}, RSS ×${ratio((r) => r.rss)}`);
}
if (missing) {
  console.error("bench: some runs gave no figure (NaN above)");
  process.exitCode = 1;
}

// Start-up, memory and smoothness of the desktop program, side by side in one run
// with a bare WebKitGTK window on the same page and Chromium's app mode, on a new
// game and on a game under way (buildings producing, gauges filling):
//   shell/host/tests/with-display.sh node shell/host/bench/bench.mjs [--runs 7]
// Prints medians; fails on no number.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { servePage } from "../../../tools/serve.mjs";

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf("--runs") + 1] || 0) || 7;
const BENCH_HOST = resolve("build/shell/host/olvane-bench-host");
const PAGE = resolve("build/page/index.html");

// Reports the first animation frame (wall clock), then the frame rate over 3 s
// starting 3 s after it with the game left alone, then over the next 3 s while
// the card is pressed ten times a second (numbers, sparks, sounds).
const probe = `(() => {
  let first = 0, from = 0, at = 0, count = 0, clicking = 0;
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
    } else if (!from && now - first >= 3000) {
      from = now;
      at = count;
    } else if (from && !clicking && now - from >= 3000) {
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

const sleep = (/** @type {number} */ ms) => new Promise((done) => setTimeout(done, ms));

/** Every process below `root`, root included. */
function tree(/** @type {number} */ root) {
  /** @type {Map<number, number[]>} */
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(name)]);
    } catch {
      // gone
    }
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

/** Resident and proportional memory of a process tree, MiB. */
function memory(/** @type {number} */ root) {
  let rss = 0;
  let pss = 0;
  for (const pid of tree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // gone or not ours to read
    }
  }
  return { rss: rss / 1024, pss: pss / 1024 };
}

/** Busy and total processor time of the whole machine so far, in clock ticks. */
function machineTicks() {
  const ticks = readFileSync("/proc/stat", "utf8").split("\n")[0].trim().split(/\s+/).slice(1).map(Number);
  const idle = ticks[3] + ticks[4];
  const total = ticks.reduce((a, b) => a + b, 0);
  return { busy: total - idle, total };
}

/**
 * One run: start, first frame, memory after 3 s idle, frame rates, and how busy
 * the machine's processors were (X server included) while they were counted.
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
  await sleep(3000);
  const mem = memory(/** @type {number} */ (child.pid));
  const before = machineTicks();
  while (!find("clicking-fps") && Date.now() < deadline) await sleep(50);
  const after = machineTicks();
  const cpu = (100 * (after.busy - before.busy)) / (after.total - before.total);
  const idleFps = Number(find("idle-fps"));
  const clickingFps = Number(find("clicking-fps"));
  child.kill("SIGTERM");
  await new Promise((done) => child.once("exit", done));
  await sleep(1000); // lets the web processes of this run go before the next starts
  return { firstFrame, ...mem, idleFps, clickingFps, cpu };
}

// What each scenario finds in storage when the page starts, written before the
// game reads it: nothing, or a game about a minute in with three kinds of building.
const SCENARIOS = {
  "new game": `localStorage.removeItem("olvaneSave");`,
  "game under way": `localStorage.setItem("olvaneSave", JSON.stringify({
    olvane: 5000, total: 20000, ever: 20000, tuto: true, at: Date.now(),
    owned: { regard: 20, casque: 10, ralenti: 3 },
  }));`,
};

const work = mkdtempSync(join(tmpdir(), "olvane-bench-"));
const chromiumPage = join(work, "page");
mkdirSync(chromiumPage);
const page = readFileSync(PAGE, "utf8");
/** Each scenario's script for the WebKit windows, and its page for Chromium. */
const setups = Object.entries(SCENARIOS).map(([name, seed], i) => {
  // A player who chose to play without an account: no sign-in form over the card.
  const script = `${seed}\nlocalStorage.setItem("olvaneHorsLigne", "1");\n${probe}`;
  const file = join(work, `probe${i}.js`);
  writeFileSync(file, script);
  writeFileSync(join(chromiumPage, `page${i}.html`), page.replace("<head>", `<head><script>${script}</script>`));
  return { name, file, html: `page${i}.html` };
});
const server = await servePage(chromiumPage);
const home = { XDG_DATA_HOME: join(work, "data"), XDG_CACHE_HOME: join(work, "cache") };

/** @typedef {{firstFrame: number, rss: number, pss: number, idleFps: number, clickingFps: number, cpu: number}} Run */
/** @type {Record<string, (setup: {file: string, html: string}) => Promise<Run>>} */
const variants = {
  "olvane (as shipped)": ({ file }) => measure(BENCH_HOST, ["ours", file], home),
  "olvane, compositing on": ({ file }) => measure(BENCH_HOST, ["ours", file, "--compositing"], home),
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
let missing = false;
for (const [scenario, byVariant] of Object.entries(results)) {
  console.log(
    `\n${scenario.padEnd(38)} first frame   RSS total   PSS total   frames/s idle, clicking   CPU busy`,
  );
  for (const [name, list] of Object.entries(byVariant)) {
    const m = (/** @type {keyof Run} */ key) => {
      const value = median(list.map((r) => r[key]));
      missing ||= !Number.isFinite(value);
      return value;
    };
    console.log(
      `${name.padEnd(38)} ${m("firstFrame").toFixed(0).padStart(8)} ms ${m("rss").toFixed(0).padStart(7)} MiB ` +
        `${m("pss").toFixed(0).padStart(7)} MiB ${m("idleFps").toFixed(1).padStart(13)} ` +
        `${m("clickingFps").toFixed(1).padStart(10)} ${m("cpu").toFixed(0).padStart(9)} %`,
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

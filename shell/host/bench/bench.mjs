// Start-up, memory and smoothness of the desktop program, side by side in one run
// with a bare WebKitGTK window on the same page and Chromium's app mode:
//   shell/host/tests/with-display.sh node shell/host/bench/bench.mjs [--runs 7]
// Prints medians; fails on no number.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { servePage } from "../../../tools/serve.mjs";

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf("--runs") + 1] || 0) || 7;
const BENCH_HOST = resolve("build/shell/host/olvane-bench-host");
const PAGE = resolve("build/page/index.html");

// Reports the first animation frame (wall clock), then the frame rate over 3 s
// starting 3 s after it.
const probe = `(() => {
  let first = 0, from = 0, at = 0, count = 0;
  const tick = (now) => {
    count++;
    if (!first) {
      first = now;
      console.log("BENCH first-frame " + (performance.timeOrigin + now).toFixed(1));
    } else if (!from && now - first >= 3000) {
      from = now;
      at = count;
    } else if (from && now - from >= 3000) {
      console.log("BENCH fps " + (((count - at) * 1000) / (now - from)).toFixed(1));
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

/**
 * One run: start, first frame, memory after 3 s idle, frame rate.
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
  while (!find("fps") && Date.now() < deadline) await sleep(50);
  const fps = Number(find("fps"));
  child.kill("SIGTERM");
  await new Promise((done) => child.once("exit", done));
  return { firstFrame, ...mem, fps };
}

const work = mkdtempSync(join(tmpdir(), "olvane-bench-"));
const probeFile = join(work, "probe.js");
writeFileSync(probeFile, probe);
const chromiumPage = join(work, "page");
const html = readFileSync(PAGE, "utf8").replace("<head>", `<head><script>${probe}</script>`);
(await import("node:fs")).mkdirSync(chromiumPage);
writeFileSync(join(chromiumPage, "index.html"), html);
const server = await servePage(chromiumPage);
const home = { XDG_DATA_HOME: join(work, "data"), XDG_CACHE_HOME: join(work, "cache") };

/** @type {Record<string, () => Promise<{firstFrame: number, rss: number, pss: number, fps: number}>>} */
const variants = {
  "olvane (as shipped)": () => measure(BENCH_HOST, ["ours", probeFile], home),
  "olvane, compositing off": () => measure(BENCH_HOST, ["ours", probeFile, "--no-compositing"], home),
  "olvane, browser cache model": () => measure(BENCH_HOST, ["ours", probeFile, "--browser-cache"], home),
  "bare WebKitGTK window": () => measure(BENCH_HOST, ["bare", probeFile, PAGE], home),
  "Chromium app mode": () =>
    measure(
      "/usr/bin/chromium",
      [
        `--app=${server.url}index.html`,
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

/** @type {Record<string, {firstFrame: number, rss: number, pss: number, fps: number}[]>} */
const results = Object.fromEntries(Object.keys(variants).map((name) => [name, []]));
for (let i = 0; i < runs; i++) {
  for (const [name, run] of Object.entries(variants)) results[name].push(await run());
}
await server.close();
rmSync(work, { recursive: true, force: true });

const median = (/** @type {number[]} */ values) => {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};
const bare = results["bare WebKitGTK window"];
console.log(`medians of ${runs} interleaved runs, under this display (software rendering)`);
console.log("variant                                first frame   RSS total   PSS total   frames/s");
for (const [name, list] of Object.entries(results)) {
  const m = {
    firstFrame: median(list.map((r) => r.firstFrame)),
    rss: median(list.map((r) => r.rss)),
    pss: median(list.map((r) => r.pss)),
    fps: median(list.map((r) => r.fps)),
  };
  console.log(
    `${name.padEnd(38)} ${m.firstFrame.toFixed(0).padStart(8)} ms ${m.rss.toFixed(0).padStart(7)} MiB ` +
      `${m.pss.toFixed(0).padStart(7)} MiB ${m.fps.toFixed(1).padStart(9)}`,
  );
}
const ours = results["olvane (as shipped)"];
const ratio = (/** @type {(r: {firstFrame: number, rss: number}) => number} */ pick) =>
  (median(ours.map(pick)) / median(bare.map(pick))).toFixed(3);
console.log(`olvane / bare WebKitGTK: first frame ×${ratio((r) => r.firstFrame)}, RSS ×${ratio((r) => r.rss)}`);

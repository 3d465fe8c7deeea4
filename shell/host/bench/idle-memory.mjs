// The desktop program's memory over a long idle game: a game under way (buildings
// producing, the counter running) left alone, its web process's resident memory
// printed at a fixed interval, with the JavaScript heap the page reports:
//   shell/host/tests/with-display.sh node shell/host/bench/idle-memory.mjs [--minutes 30] [--every 60]
// Fails when no figure could be read.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const args = process.argv.slice(2);
const option = (/** @type {string} */ name, /** @type {number} */ fallback) =>
  args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback;
const minutes = option("--minutes", 30);
const every = option("--every", 60);
const BENCH_HOST = resolve(process.env.OLVANE_BENCH_HOST ?? "build/shell/host/olvane-bench-host");

// The same game under way as the start-up benchmark, and a console line with the
// page's own heap whenever the benchmark asks (WebKit has no performance.memory).
const script = `localStorage.setItem("olvaneSave", JSON.stringify({
  olvane: 5000, total: 20000, ever: 20000, tuto: true, at: Date.now(),
  owned: { regard: 20, casque: 10, ralenti: 3 },
}));
setInterval(() => console.log("MEMORY nodes " + document.getElementsByTagName("*").length), ${every * 1000});`;

const sleep = (/** @type {number} */ ms) => new Promise((done) => setTimeout(done, ms));

/** The children of `root` whose command name starts with `name`. */
function childrenNamed(/** @type {number} */ root, /** @type {string} */ name) {
  return readdirSync("/proc")
    .filter((pid) => /^\d+$/.test(pid))
    .filter((pid) => {
      try {
        const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
        const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
        return ppid === root && readFileSync(`/proc/${pid}/comm`, "utf8").startsWith(name);
      } catch {
        return false;
      }
    })
    .map(Number);
}

/** Resident and proportional memory of one process, and its anonymous part, MiB. */
function memoryOf(/** @type {number} */ pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (/** @type {string} */ name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(rollup)?.[1]) / 1024;
  return { rss: field("Rss"), pss: field("Pss"), anonymous: field("Anonymous") };
}

const work = mkdtempSync(join(tmpdir(), "olvane-memory-"));
const file = join(work, "seed.js");
writeFileSync(file, script);
const child = spawn(BENCH_HOST, ["ours", file], {
  env: { ...process.env, XDG_DATA_HOME: join(work, "data"), XDG_CACHE_HOME: join(work, "cache") },
  stdio: ["ignore", "pipe", "inherit"],
});
let nodes = "";
child.stdout.on("data", (chunk) => {
  const found = /MEMORY nodes (\d+)/.exec(String(chunk));
  if (found) nodes = found[1];
});

console.log(`web process memory of an idle game under way, every ${every} s for ${minutes} min`);
console.log("minute   RSS MiB   PSS MiB   anonymous MiB   elements");
let figures = 0;
const start = Date.now();
for (let at = 0; at <= minutes * 60; at += every) {
  await sleep(Math.max(0, start + at * 1000 - Date.now()));
  const [web] = childrenNamed(/** @type {number} */ (child.pid), "WebKitWebProces");
  if (!web) continue;
  try {
    const m = memoryOf(web);
    figures++;
    console.log(
      `${(at / 60).toFixed(1).padStart(6)} ${m.rss.toFixed(1).padStart(9)} ${m.pss.toFixed(1).padStart(9)} ` +
        `${m.anonymous.toFixed(1).padStart(15)} ${nodes.padStart(10)}`,
    );
  } catch {
    // the web process is between two lives
  }
}
child.kill("SIGTERM");
await new Promise((done) => child.once("exit", done));
rmSync(work, { recursive: true, force: true });
if (!figures) {
  console.error("idle-memory: no figure could be read");
  process.exitCode = 1;
}

// The desktop program's memory over a long idle game: a game under way (buildings
// producing, the counter running) left alone, its web process's resident memory
// printed at a fixed interval, with the number of elements the page reports:
//   shell/host/tests/with-display.sh node shell/host/bench/idle-memory.mjs [--minutes 30] [--every 60]
// Fails when no figure could be read.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { childrenNamed, memoryOf, sleep, underWay } from "./proc.mjs";

const args = process.argv.slice(2);
const option = (/** @type {string} */ name, /** @type {number} */ fallback) =>
  args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback;
const minutes = option("--minutes", 30);
const every = option("--every", 60);
const BENCH_HOST = resolve(process.env.OLVANE_BENCH_HOST ?? "build/shell/host/olvane-bench-host");

// The same game under way as the start-up benchmark, and at each interval a console
// line with the page's element count (WebKit has no performance.memory to give its heap).
const script = `${underWay}
setInterval(() => console.log("MEMORY nodes " + document.getElementsByTagName("*").length), ${every * 1000});`;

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

// Load benchmark of the account site: 100,000 accounts, then score posts and
// leaderboard reads over loopback with wrk, beside Debian's nginx serving a small
// static JSON file with the same load in the same run. Prints figures, fails on none.
//   node site/bench/bench.mjs [--accounts 100000] [--connections 64] [--seconds 10]
import { execFile, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { cpus, loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs, promisify } from "node:util";
import { startSite } from "../tests/e2e/harness.mjs";

const run = promisify(execFile);
const HERE = fileURLToPath(new URL(".", import.meta.url));
const BUILD = fileURLToPath(new URL("../../build/site", import.meta.url));

const { values } = parseArgs({
  options: {
    accounts: { type: "string", default: "100000" },
    connections: { type: "string", default: "64" },
    seconds: { type: "string", default: "10" },
    threads: { type: "string", default: "2" },
  },
});
const connections = Number(values.connections);

/** A free loopback port. @returns {Promise<number>} */
function freePort() {
  return new Promise((resolve) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => resolve(typeof address === "object" && address ? address.port : 0));
    });
  });
}

/**
 * One wrk run; its rate, median and 99th percentile latency (ms) and failures.
 * @param {string} url
 * @param {string | null} script
 * @param {Record<string, string>} env
 */
async function wrk(url, script, env = {}) {
  const args = [
    "-t",
    values.threads,
    "-c",
    String(connections),
    "-d",
    `${values.seconds}s`,
    "--latency",
    "--timeout",
    "5s",
  ];
  if (script) args.push("-s", path.join(HERE, script));
  const { stdout } = await run("wrk", [...args, url], { env: { ...process.env, ...env } });
  const ms = (/** @type {string} */ p) => {
    const found = new RegExp(`^\\s*${p}%\\s+([\\d.]+)(us|ms|s)`, "m").exec(stdout);
    if (!found) return NaN;
    const scale = { us: 0.001, ms: 1, s: 1000 }[found[2]] ?? NaN;
    return Number(found[1]) * scale;
  };
  return {
    rate: Number(/Requests\/sec:\s+([\d.]+)/.exec(stdout)?.[1]),
    median: ms("50"),
    p99: ms("99"),
    failed:
      Number(/Non-2xx or 3xx responses:\s+(\d+)/.exec(stdout)?.[1] ?? 0) +
      Number(/Socket errors:.*timeout (\d+)/.exec(stdout)?.[1] ?? 0),
  };
}

const dir = mkdtempSync(path.join(tmpdir(), "olvane-site-bench-"));
// nginx's workers drop to an unprivileged user, who must be able to read the file.
chmodSync(dir, 0o755);
/** @type {import("node:child_process").ChildProcess | null} */
let nginx = null;
/** @type {import("../tests/e2e/harness.mjs").RunningSite | null} */
let site = null;
try {
  const database = path.join(dir, "site.db");
  const tokens = path.join(dir, "tokens.txt");
  const fill = path.join(BUILD, "olvane-site-fill");
  if (!existsSync(fill)) throw new Error(`${fill} is missing: run scripts/build.sh`);
  const started = performance.now();
  await run(fill, [database, tokens, values.accounts]);
  console.log(
    `filled ${values.accounts} accounts in ${((performance.now() - started) / 1000).toFixed(1)} s`,
  );

  // nginx as the ceiling: a small static JSON file, no log, as many workers as cores.
  const nginxPort = await freePort();
  writeFileSync(path.join(dir, "small.json"), JSON.stringify({ top: [], rang: 1 }));
  writeFileSync(
    path.join(dir, "nginx.conf"),
    `
worker_processes ${cpus().length};
pid ${dir}/nginx.pid;
error_log ${dir}/nginx-error.log;
daemon off;
events { worker_connections 1024; }
http {
  access_log off;
  server {
    listen 127.0.0.1:${nginxPort};
    root ${dir};
    location / { default_type application/json; }
  }
}
`,
  );
  nginx = spawn("nginx", ["-c", path.join(dir, "nginx.conf"), "-p", dir], { stdio: "ignore" });
  await new Promise((resolve) => setTimeout(resolve, 500));

  site = await startSite({
    dir,
    database,
    args: ["--quiet", "--threads", String(Math.max(connections + 8, 64))],
  });
  const env = { OLVANE_TOKENS: tokens };
  const loadBefore = loadavg()[0];
  const ceiling = await wrk(`http://127.0.0.1:${nginxPort}/small.json`, null);
  const posts = await wrk(`${site.url}/api/app/clicker`, "post.lua", env);
  const reads = await wrk(`${site.url}/api/app/clicker`, "read.lua", env);

  const row = (/** @type {string} */ name, /** @type {Awaited<ReturnType<typeof wrk>>} */ r) =>
    console.log(
      `${name.padEnd(28)} ${r.rate.toFixed(0).padStart(8)}/s  median ${r.median.toFixed(2).padStart(6)} ms` +
        `  p99 ${r.p99.toFixed(2).padStart(6)} ms  failed ${r.failed}`,
    );
  console.log(
    `\nwrk: ${values.threads} threads, ${connections} connections, ${values.seconds} s each, ` +
      `${cpus().length} cores, load average before ${loadBefore.toFixed(1)}`,
  );
  row("nginx, static JSON", ceiling);
  row("site, score posts", posts);
  row("site, leaderboard reads", reads);
  console.log(
    `\nposts at ${((100 * posts.rate) / ceiling.rate).toFixed(1)} % of nginx, ` +
      `reads at ${((100 * reads.rate) / ceiling.rate).toFixed(1)} % of nginx`,
  );
} finally {
  await site?.stop();
  nginx?.kill("SIGQUIT");
  await new Promise((resolve) => setTimeout(resolve, 300));
  rmSync(dir, { recursive: true, force: true });
}

// Load benchmark of the account site: 100,000 accounts, then score posts and
// leaderboard reads over loopback with wrk, beside Debian's nginx serving a small
// static JSON file with the same load in the same run. The site runs on SQLite,
// then on a PostgreSQL of its own (the same accounts copied in): one process
// alone, and two processes behind nginx (site/nginx-cluster.conf). Each load runs twice: as
// fast as the server answers (its highest rate; latency there is mostly queueing
// behind the other connections), then paced at --rate requests a second (the
// latency a server meeting that rate gives); then posts and reads run together,
// each paced at --rate. Each --before names an older build of the site (a copy of
// its binary, named by its file name) that runs the same loads on the same data in
// each round and on each setup, just before this one. --setups picks some of the
// setups (sqlite, postgres-one, postgres-two; all by default). Saved-game uploads
// of a late-game record run on each setup too, each to an account with twenty
// older versions (so that every upload drops one), as fast as answered, then
// paced at --save-rate; their goals are printed beside their figures. Prints, for
// each load, requests a second, median and p99 latency, the machine's CPU time per
// request and failures; fails on none. OLVANE_SITE_BIN and OLVANE_SITE_BUILD name
// another build's program and folder (the fillers).
//   node site/bench/bench.mjs [--accounts 100000] [--connections 64] [--seconds 10]
//                             [--rate 3000] [--save-rate 300] [--rounds 1] [--before PATH]...
//                             [--setups sqlite,postgres-one,postgres-two]
import { execFile } from "node:child_process";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs, promisify } from "node:util";
import { freePort, runNginx, startCluster } from "../tests/cluster/cluster.mjs";
import { SITE_BIN, startSite } from "../tests/e2e/harness.mjs";
import { median } from "../../tools/statistics.mjs";

const run = promisify(execFile);
const HERE = fileURLToPath(new URL(".", import.meta.url));
const BUILD =
  process.env.OLVANE_SITE_BUILD ?? fileURLToPath(new URL("../../build/site", import.meta.url));
const ROOT = fileURLToPath(new URL("../..", import.meta.url));

const { values } = parseArgs({
  options: {
    accounts: { type: "string", default: "100000" },
    connections: { type: "string", default: "64" },
    seconds: { type: "string", default: "10" },
    threads: { type: "string", default: "2" },
    rate: { type: "string", default: "3000" },
    "save-rate": { type: "string", default: "300" },
    rounds: { type: "string", default: "1" },
    before: { type: "string", multiple: true, default: [] },
    setups: { type: "string", default: "sqlite,postgres-one,postgres-two" },
  },
});
const setups = values.setups.split(",");
for (const setup of setups) {
  if (!["sqlite", "postgres-one", "postgres-two"].includes(setup))
    throw new Error(`unknown setup ${setup}`);
}
const connections = Number(values.connections);

/** @typedef {{ rate: number, median: number, p99: number, failed: number, requests: number, cpuUs: number }} Figures */

/**
 * The machine's busy CPU time since boot, in ms: every core, every process; not
 * the time the virtual machine's host gave to others (steal).
 */
function busyMs() {
  const [, ...ticks] = readFileSync("/proc/stat", "utf8").split("\n")[0].trim().split(/\s+/);
  const [user, nice, system, , , irq, softirq] = ticks.map(Number);
  // /proc/stat counts in the kernel's USER_HZ, 100 a second on Linux.
  return (user + nice + system + irq + softirq) * 10;
}

/**
 * One wrk run; its rate, median and 99th percentile latency (ms) and failures.
 * @param {string} url
 * @param {string} script
 * @param {Record<string, string>} env
 * @param {boolean | string} paced at --rate (or at the rate given), or as fast as the
 *   server answers
 * @returns {Promise<Figures>}
 */
async function wrk(url, script, env, paced) {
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
    "-s",
    script,
  ];
  const rate = typeof paced === "string" ? paced : paced ? values.rate : "";
  const pacing = { OLVANE_RATE: rate, OLVANE_WRK_THREADS: values.threads };
  // The scripts load their shared pacing from beside them.
  const { stdout } = await run("wrk", [...args, url], {
    cwd: HERE,
    env: { ...process.env, ...env, ...pacing },
  });
  return figuresOf(stdout);
}

/**
 * What one wrk run printed, with the machine's CPU time spent for each request
 * answered meanwhile (filled in by `timed`).
 * @param {string} stdout
 * @returns {Figures}
 */
function figuresOf(stdout) {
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
    requests: Number(/(\d+) requests in/.exec(stdout)?.[1]),
    cpuUs: NaN,
  };
}

/**
 * Runs wrk loads together and gives each the machine's CPU time (every process:
 * the site, the database, nginx and wrk itself) per request answered by them all:
 * unlike the rates, it hardly moves when the machine stalls, so it shows what a
 * change costs or saves.
 * @param {Promise<Figures>[]} loads started just before
 * @returns {Promise<Figures[]>}
 */
async function timed(...loads) {
  const before = busyMs();
  const results = await Promise.all(loads);
  const spent = busyMs() - before;
  const answered = results.reduce((sum, r) => sum + r.requests, 0);
  return results.map((r) => ({ ...r, cpuUs: (1000 * spent) / answered }));
}

/** @param {string} name @param {Figures} r */
const row = (name, r) =>
  console.log(
    `${name.padEnd(48)} ${r.rate.toFixed(0).padStart(8)}/s  median ${r.median.toFixed(2).padStart(6)} ms` +
      `  p99 ${r.p99.toFixed(2).padStart(7)} ms  cpu ${r.cpuUs.toFixed(0).padStart(4)} µs  failed ${r.failed}`,
  );

/**
 * A late-game record as the game saves it: every building bought by the hundred,
 * sugar levels, this life's boosts, every appearance, most opponents beaten and
 * about forty trophies won.
 */
async function lateGameRecord() {
  const tables = await import(path.join(ROOT, "game/tables.js"));
  const { TROPHIES } = await import(path.join(ROOT, "game/trophies.js"));
  /** @param {{ id: string }[]} list @param {(index: number) => unknown} value */
  const byId = (list, value) => Object.fromEntries(list.map((entry, i) => [entry.id, value(i)]));
  return {
    olvane: 4.2e21,
    total: 8.7e21,
    ever: 3.1e24,
    clicks: 412345,
    crits: 23456,
    bought: 3410,
    maxCombo: 48,
    rep: 5120,
    lives: 14,
    wins: 312,
    losses: 57,
    streak: 9,
    bestStreak: 41,
    dorees: 188,
    paras: 903,
    sucre: 3,
    sucreAt: Date.now() - 1_200_000,
    beatMidas: true,
    offlineUsed: false,
    muted: false,
    tuto: true,
    bgson: false,
    solo: false,
    bgop: 0.5,
    owned: byId(tables.UP, (i) => 200 - i * 6),
    niveaux: byId(tables.UP, (i) => Math.max(0, 12 - i)),
    boosts: byId(tables.BOOSTS, () => true),
    skins: byId(tables.SKINS, () => true),
    skin: "prisme",
    won: TROPHIES.map((/** @type {unknown} */ _, /** @type {number} */ i) =>
      i < 42 ? true : null,
    ),
    battus: byId(tables.FOES, () => true),
    fondPose: true,
    seenReset: 0,
    siteSave: 123456,
    at: Date.now(),
  };
}

const dir = mkdtempSync(path.join(tmpdir(), "olvane-site-bench-"));
// nginx's workers drop to an unprivileged user, who must be able to read the file.
chmodSync(dir, 0o755);
/** @type {Awaited<ReturnType<typeof runNginx>> | null} */
let nginx = null;
/** @type {import("../tests/e2e/harness.mjs").RunningSite | null} */
let site = null;
try {
  const filled = path.join(dir, "filled.db");
  const tokens = path.join(dir, "tokens.txt");
  const fill = path.join(BUILD, "olvane-site-fill");
  if (!existsSync(fill)) throw new Error(`${fill} is missing: run scripts/build.sh`);
  const fillPostgres = path.join(BUILD, "olvane-site-fill-postgres");
  if (!existsSync(fillPostgres))
    throw new Error(`${fillPostgres} is missing: run scripts/build.sh`);
  for (const bin of values.before) {
    if (!existsSync(bin)) throw new Error(`${bin} is missing`);
  }
  // Each save load runs once as fast as answered and once paced; each upload goes to
  // an account of its own, which the paced run needs saveRate * seconds of. The run
  // as fast as answered gets room for uploads far faster than any build takes them,
  // so that none of its uploads meets a conflict and counts as a cheap failure.
  const pacedSaves = Math.ceil(Number(values["save-rate"]) * Number(values.seconds) * 1.2);
  const savedAccounts = Math.min(Number(values.accounts), 30 * pacedSaves);
  const versions = 20;
  const record = path.join(dir, "record.json");
  writeFileSync(record, JSON.stringify(await lateGameRecord()));
  const started = performance.now();
  await run(fill, [filled, tokens, values.accounts, String(savedAccounts), String(versions)]);
  console.log(
    `filled ${values.accounts} accounts in ${((performance.now() - started) / 1000).toFixed(1)} s`,
  );

  // nginx as the ceiling: a small static JSON file, no log, as many workers as cores.
  const nginxPort = await freePort();
  writeFileSync(path.join(dir, "small.json"), JSON.stringify({ top: [], rang: 1 }));
  nginx = await runNginx(
    dir,
    nginxPort,
    `server {
    listen 127.0.0.1:${nginxPort};
    root ${dir};
    location / { default_type application/json; }
  }`,
  );

  const builds = [
    ...values.before.map((bin) => ({ name: path.basename(bin), bin })),
    { name: "site", bin: SITE_BIN },
  ];
  const env = { OLVANE_TOKENS: tokens };
  const saveEnv = (/** @type {number} */ first, /** @type {number} */ count) => ({
    ...env,
    OLVANE_SAVE_RECORD: record,
    OLVANE_SAVE_VERSIONS: String(versions),
    OLVANE_SAVE_FIRST: String(first),
    OLVANE_SAVE_COUNT: String(count),
  });
  console.log(
    `saved games: a record of ${readFileSync(record).length} bytes, ${savedAccounts} accounts ` +
      `with ${versions} versions each`,
  );
  console.log(
    `\nwrk: ${values.threads} threads, ${connections} connections, ${values.seconds} s each, ` +
      `${cpus().length} cores; each load as fast as answered, then at ${values.rate}/s`,
  );
  /** @type {Map<string, Figures[]>} */
  const all = new Map();
  /** @param {string} name @param {Figures} figures */
  const keep = (name, figures) => {
    all.set(name, [...(all.get(name) ?? []), figures]);
    row(name, figures);
  };
  /** Both runs of one load. @param {string} name @param {string} url @param {string} script */
  const load = async (name, url, script) => {
    keep(name, (await timed(wrk(url, script, env, false)))[0]);
    keep(`${name} at ${values.rate}/s`, (await timed(wrk(url, script, env, true)))[0]);
  };
  /** Every load on one setup. @param {string} name @param {string} url */
  const measure = async (name, url) => {
    await load(`${name}, score posts`, `${url}/api/app/clicker`, "post.lua");
    await load(`${name}, leaderboard reads`, `${url}/api/app/clicker`, "read.lua");
    // As players do: reads while posts are written, both at the paced rate.
    const [posts, reads] = await timed(
      wrk(`${url}/api/app/clicker`, "post.lua", env, true),
      wrk(`${url}/api/app/clicker`, "read.lua", env, true),
    );
    keep(`${name}, posts beside reads at ${values.rate}/s`, posts);
    keep(`${name}, reads beside posts at ${values.rate}/s`, reads);
    // The accounts past those of the paced run go to the run as fast as answered.
    const fastSaves = savedAccounts - pacedSaves;
    keep(
      `${name}, save uploads`,
      (await timed(wrk(`${url}/api/app/save`, "save.lua", saveEnv(0, fastSaves), false)))[0],
    );
    keep(
      `${name}, save uploads at ${values["save-rate"]}/s`,
      (
        await timed(
          wrk(
            `${url}/api/app/save`,
            "save.lua",
            saveEnv(fastSaves, pacedSaves),
            values["save-rate"],
          ),
        )
      )[0],
    );
  };
  // A thread per connection, for the two loads that run together; every connection
  // comes from 127.0.0.1, so builds that count connections per address are told to
  // let them all in.
  const siteArgs = async (/** @type {string} */ bin) => [
    "--quiet",
    "--threads",
    String(2 * connections + 8),
    ...((await run(bin, ["--help"])).stdout.includes("--connections-per-address")
      ? ["--connections-per-address", String(2 * connections + 8)]
      : []),
  ];
  const clusters = [
    { setup: "postgres-one", name: "postgres, one process", processes: 1, viaNginx: false },
    { setup: "postgres-two", name: "postgres, two behind nginx", processes: 2, viaNginx: true },
  ].filter((cluster) => setups.includes(cluster.setup));
  for (let round = 1; round <= Number(values.rounds); round++) {
    console.log(`\nround ${round}, load average ${loadavg()[0].toFixed(1)}`);
    await load("nginx, static JSON", `http://127.0.0.1:${nginxPort}/small.json`, "static.lua");
    for (const build of setups.includes("sqlite") ? builds : []) {
      // Every build starts from the same freshly filled file.
      const database = path.join(dir, `${build.name}.db`);
      for (const suffix of ["", "-wal", "-shm"]) rmSync(database + suffix, { force: true });
      copyFileSync(filled, database);
      site = await startSite({ dir, database, bin: build.bin, args: await siteArgs(build.bin) });
      await measure(build.name, site.url);
      await site.stop();
      site = null;
    }
    for (const setup of clusters) {
      for (const build of builds) {
        // A server that waits for the disk at each commit, as in service.
        const cluster = await startCluster({
          processes: setup.processes,
          bin: build.bin,
          args: await siteArgs(build.bin),
          postgresSettings: [],
          beforeSites: async (conninfo) => void (await run(fillPostgres, [filled, conninfo])),
        });
        const name = build.bin === SITE_BIN ? setup.name : `${build.name}, ${setup.name}`;
        try {
          await measure(name, setup.viaNginx ? cluster.url : cluster.sites[0].url);
        } finally {
          await cluster.close();
        }
      }
    }
    console.log(`load average after the round ${loadavg()[0].toFixed(1)}`);
  }

  if (Number(values.rounds) > 1) {
    console.log(`\nmedians of ${values.rounds} rounds`);
    for (const [name, list] of all) {
      row(name, {
        rate: median(list.map((r) => r.rate)),
        median: median(list.map((r) => r.median)),
        p99: median(list.map((r) => r.p99)),
        failed: list.reduce((sum, r) => sum + r.failed, 0),
        requests: list.reduce((sum, r) => sum + r.requests, 0),
        cpuUs: median(list.map((r) => r.cpuUs)),
      });
    }
  }
  const rate = (/** @type {string} */ name) => median((all.get(name) ?? []).map((r) => r.rate));
  const ceiling = rate("nginx, static JSON");
  const names = [
    ...(setups.includes("sqlite") ? builds.map((build) => build.name) : []),
    ...clusters.flatMap((setup) =>
      builds.map((build) => (build.bin === SITE_BIN ? setup.name : `${build.name}, ${setup.name}`)),
    ),
  ];
  const figure = (/** @type {string} */ name, /** @type {keyof Figures} */ key) =>
    median((all.get(name) ?? []).map((r) => r[key]));
  console.log("\nsaved games, beside their goals");
  if (setups.includes("sqlite")) {
    const p99 = figure(`site, save uploads at ${values["save-rate"]}/s`, "p99");
    console.log(
      `sqlite: upload p99 ${p99.toFixed(2)} ms at ${values["save-rate"]}/s ` +
        `(goal: at most 25 ms at 300/s) ${p99 <= 25 ? "met" : "missed"}`,
    );
  }
  for (const setup of clusters) {
    const upload = figure(`${setup.name}, save uploads`, "cpuUs");
    const post = figure(`${setup.name}, score posts`, "cpuUs");
    console.log(
      `${setup.name}: CPU ${upload.toFixed(0)} µs an upload, ${post.toFixed(0)} µs a score post, ` +
        `${(upload / post).toFixed(2)}× (goal: at most 2×) ${upload <= 2 * post ? "met" : "missed"}`,
    );
  }
  for (const name of names) {
    console.log(
      `${name}: posts at ${((100 * rate(`${name}, score posts`)) / ceiling).toFixed(1)} % ` +
        `of nginx, reads at ${((100 * rate(`${name}, leaderboard reads`)) / ceiling).toFixed(1)} %`,
    );
  }
} finally {
  await site?.stop();
  await nginx?.stop();
  rmSync(dir, { recursive: true, force: true });
}

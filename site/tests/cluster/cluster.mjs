// Several olvane-site processes on one PostgreSQL behind nginx, for the cluster
// tests and the benchmark: a throwaway PostgreSQL (site/tools/test-postgres.sh),
// the processes (harness.mjs), and nginx running site/nginx-cluster.conf with
// their ports, all on loopback in one temporary folder.
//   const cluster = await startCluster({ processes: 2, accounts });
//   ... cluster.url (nginx), cluster.sites[0].url, cluster.postgres.stop() ...
//   await cluster.close();
import { execFile, spawn } from "node:child_process";
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { connect, createServer } from "node:net";
import { cpus, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { maintain, startSite } from "../e2e/harness.mjs";

const run = promisify(execFile);
const SITE_DIR = fileURLToPath(new URL("../..", import.meta.url));
const SCRIPT = path.join(SITE_DIR, "tools/test-postgres.sh");

/** A free loopback port. @returns {Promise<number>} */
export function freePort() {
  return new Promise((resolve) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => resolve(typeof address === "object" && address ? address.port : 0));
    });
  });
}

/** Waits until something accepts connections on the port. @param {number} port */
async function listening(port) {
  for (let i = 0; i < 100; i++) {
    const open = await new Promise((resolve) => {
      const socket = connect(port, "127.0.0.1", () => {
        socket.end();
        resolve(true);
      });
      socket.on("error", () => resolve(false));
    });
    if (open) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`nothing listens on ${port}`);
}

/**
 * @typedef {object} TestPostgres
 * @property {string} conninfo
 * @property {() => Promise<void>} stop a fast shutdown
 * @property {() => Promise<void>} start the same server again
 * @property {() => Promise<void>} destroy
 */

/**
 * A new PostgreSQL in `dir`, started.
 * @param {string} dir a folder that does not exist yet
 * @param {string[]} [settings] NAME=VALUE lines for its postgresql.conf
 * @returns {Promise<TestPostgres>}
 */
export async function startPostgres(dir, settings = []) {
  const port = await freePort();
  const { stdout } = await run(SCRIPT, ["create", dir, String(port), ...settings]);
  return {
    conninfo: stdout.trim(),
    stop: async () => void (await run(SCRIPT, ["stop", dir])),
    start: async () => void (await run(SCRIPT, ["start", dir])),
    destroy: async () => void (await run(SCRIPT, ["destroy", dir])),
  };
}

/**
 * nginx with site/nginx-cluster.conf in front of the given site ports.
 * @param {string} dir
 * @param {number[]} sitePorts
 */
export async function startNginx(dir, sitePorts) {
  const port = await freePort();
  const example = readFileSync(path.join(SITE_DIR, "nginx-cluster.conf"), "utf8");
  const servers = sitePorts
    .map((p) => `    server 127.0.0.1:${p} max_fails=3 fail_timeout=5s;`)
    .join("\n");
  const site = example
    .replace(/^ {4}server 127\.0\.0\.1:878\d.*\n/gm, "")
    .replace("upstream olvane_site {\n", `upstream olvane_site {\n${servers}\n`)
    .replace("listen 127.0.0.1:8080;", `listen 127.0.0.1:${port};`);
  writeFileSync(path.join(dir, "olvane-site.conf"), site);
  return runNginx(dir, port, `include ${dir}/olvane-site.conf;`);
}

/**
 * nginx of its own in `dir`, listening on `port` as `http` says: no log, as many
 * workers as cores, its temporary files in `dir`.
 * @param {string} dir
 * @param {number} port
 * @param {string} http the inside of its http block
 */
export async function runNginx(dir, port, http) {
  writeFileSync(
    path.join(dir, "nginx.conf"),
    `
worker_processes ${cpus().length};
pid ${dir}/nginx.pid;
error_log ${dir}/nginx-error.log;
daemon off;
events { worker_connections 2048; }
http {
  access_log off;
  client_body_temp_path ${dir}/nginx-body;
  proxy_temp_path ${dir}/nginx-proxy;
  ${http}
}
`,
  );
  const child = spawn("nginx", ["-c", path.join(dir, "nginx.conf"), "-p", dir], {
    stdio: "ignore",
  });
  await listening(port);
  return {
    url: `http://127.0.0.1:${port}`,
    stop: async () => {
      if (child.exitCode !== null) return;
      const exited = new Promise((resolve) => child.on("exit", resolve));
      child.kill("SIGQUIT");
      await exited;
    },
  };
}

/**
 * @typedef {object} ClusterOptions
 * @property {number} [processes] site processes (2)
 * @property {import("../e2e/harness.mjs").AccountSeed[]} [accounts] created before they start
 * @property {string} [bin] the program to run (SITE_BIN unless given)
 * @property {string[]} [args] further options of each `olvane-site serve`
 * @property {string[]} [postgresSettings] NAME=VALUE lines for postgresql.conf
 * @property {(conninfo: string) => Promise<void>} [beforeSites] runs once the
 *   database is there, before the sites start (filling it)
 */

/** @param {ClusterOptions} [options] */
export async function startCluster(options = {}) {
  const dir = mkdtempSync(path.join(tmpdir(), "olvane-cluster-"));
  // The PostgreSQL user must reach its folder inside this one.
  chmodSync(dir, 0o755);
  /** @type {Array<() => Promise<unknown>>} */
  const cleanups = [];
  const close = async () => {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => {});
    rmSync(dir, { recursive: true, force: true });
  };
  try {
    const postgres = await startPostgres(
      path.join(dir, "postgres"),
      options.postgresSettings ?? ["fsync=off"],
    );
    cleanups.push(postgres.destroy);
    const on = ["--postgres", postgres.conninfo];
    for (const a of options.accounts ?? []) {
      const result = await maintain(
        path.join(dir, "unused.db"),
        ["create-account", a.name, ...on],
        `${a.password}\n`,
      );
      if (result.code !== 0) throw new Error(`create-account ${a.name}: ${result.err}`);
    }
    if (options.beforeSites) await options.beforeSites(postgres.conninfo);
    /** @type {import("../e2e/harness.mjs").RunningSite[]} */
    const sites = [];
    for (let i = 0; i < (options.processes ?? 2); i++) {
      const site = await startSite({
        dir,
        bin: options.bin,
        args: [...on, "--behind-proxy", ...(options.args ?? [])],
      });
      cleanups.push(site.kill);
      sites.push(site);
    }
    const nginx = await startNginx(
      dir,
      sites.map((site) => Number(new URL(site.url).port)),
    );
    cleanups.push(nginx.stop);
    return { url: nginx.url, dir, postgres, sites, nginx, close };
  } catch (error) {
    await close();
    throw error;
  }
}

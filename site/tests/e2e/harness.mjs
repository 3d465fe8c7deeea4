// Starts the real olvane-site for a test, or for a developer: on a free loopback
// port, over HTTP or HTTPS with a certificate authority made on the spot, with a
// database in a temporary folder. Other areas' tests import it too:
//   const site = await startSite({ https: true, releases: folder });
//   ... site.url, site.caFile, site.request("/api/app/login", { method: "POST", body }) ...
//   await site.stop();
import { execFile, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import https from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const ROOT = fileURLToPath(new URL("../../..", import.meta.url));
/** The program under test: OLVANE_SITE_BIN, or the build's own. */
export const SITE_BIN = process.env.OLVANE_SITE_BIN ?? path.join(ROOT, "build/site/olvane-site");

const run = promisify(execFile);

/**
 * A certificate authority and a server certificate for 127.0.0.1, ::1 and
 * localhost that it signed, written into `dir` with openssl. Valid for two days.
 * @param {string} dir
 */
export async function makeTestAuthority(dir) {
  const file = (/** @type {string} */ name) => path.join(dir, name);
  const openssl = (/** @type {string[]} */ args) => run("openssl", args, { cwd: dir });
  await openssl([
    "req",
    "-x509",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:P-256",
    "-nodes",
    "-keyout",
    "ca.key",
    "-out",
    "ca.pem",
    "-days",
    "2",
    "-subj",
    "/CN=Olvane test authority",
  ]);
  await openssl([
    "req",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:P-256",
    "-nodes",
    "-keyout",
    "server.key",
    "-out",
    "server.csr",
    "-subj",
    "/CN=127.0.0.1",
  ]);
  writeFileSync(
    file("server.ext"),
    "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\nextendedKeyUsage=serverAuth\n",
  );
  await openssl([
    "x509",
    "-req",
    "-in",
    "server.csr",
    "-CA",
    "ca.pem",
    "-CAkey",
    "ca.key",
    "-CAcreateserial",
    "-out",
    "server.pem",
    "-days",
    "2",
    "-extfile",
    "server.ext",
  ]);
  return { caFile: file("ca.pem"), certFile: file("server.pem"), keyFile: file("server.key") };
}

/**
 * @typedef {object} Answer
 * @property {number} status
 * @property {import("node:http").IncomingHttpHeaders} headers
 * @property {string} text
 * @property {() => any} json
 */

/**
 * One request with Node's own client, so that the raw path is sent as written.
 * @param {string} base scheme, host and port
 * @param {string} target path as sent, query included
 * @param {{ method?: string, body?: string | Buffer, headers?: Record<string, string>,
 *   ca?: string | null, token?: string, from?: string }} [options] `ca`: the authority to
 *   trust over HTTPS (null: the system's); `from`: the loopback address to connect from
 * @returns {Promise<Answer>}
 */
export function request(base, target, options = {}) {
  const { method = "GET", body, headers = {}, ca, token, from } = options;
  const address = new URL(base);
  const client = address.protocol === "https:" ? https : http;
  const allHeaders = { ...headers };
  if (token) allHeaders.Authorization = `Bearer ${token}`;
  if (body !== undefined && !allHeaders["Content-Type"]) {
    allHeaders["Content-Type"] = "application/json";
  }
  return new Promise((resolve, reject) => {
    const call = client.request(
      {
        host: address.hostname.replace(/^\[|\]$/g, ""),
        port: address.port,
        path: target,
        method,
        headers: allHeaders,
        agent: false,
        ...(ca ? { ca } : {}),
        ...(from ? { localAddress: from } : {}),
      },
      (response) => {
        /** @type {Buffer[]} */
        const chunks = [];
        response.on("data", (chunk) => chunks.push(chunk));
        response.on("end", () => {
          const text = Buffer.concat(chunks).toString("utf8");
          resolve({
            status: response.statusCode ?? 0,
            headers: response.headers,
            text,
            json: () => JSON.parse(text),
          });
        });
        response.on("error", reject);
      },
    );
    call.on("error", reject);
    call.setTimeout(10_000, () => call.destroy(new Error(`no answer to ${method} ${target}`)));
    call.end(body);
  });
}

/**
 * Runs a maintainer command on a database.
 * @param {string} database
 * @param {string[]} args
 * @param {string} [input] standard input (the password for create-account, set-password)
 * @returns {Promise<{ code: number | null, out: string, err: string }>}
 */
export async function maintain(database, args, input = "") {
  return new Promise((resolve, reject) => {
    const child = spawn(SITE_BIN, [...args, "--database", database]);
    let out = "";
    let err = "";
    child.stdout.on("data", (d) => (out += d));
    child.stderr.on("data", (d) => (err += d));
    child.on("error", reject);
    child.on("close", (code) => resolve({ code, out, err }));
    // A command that reads no input may have ended before its input is written: the
    // broken pipe is no failure, its exit code says how the command went.
    child.stdin.on("error", () => {});
    child.stdin.end(input);
  });
}

/**
 * @typedef {object} AccountSeed
 * @property {string} name
 * @property {string} password
 * @property {string} [email]
 * @property {string} [displayName]
 * @property {string} [avatar]
 */

/**
 * Creates accounts with the maintainer command, one after another.
 * @param {string} database
 * @param {AccountSeed[]} accounts
 */
export async function createAccounts(database, accounts) {
  for (const a of accounts) {
    const args = ["create-account", a.name];
    if (a.email) args.push("--email", a.email);
    if (a.displayName) args.push("--display-name", a.displayName);
    if (a.avatar) args.push("--avatar", a.avatar);
    const result = await maintain(database, args, `${a.password}\n`);
    if (result.code !== 0) throw new Error(`create-account ${a.name}: ${result.err}`);
  }
}

/**
 * @typedef {object} SiteOptions
 * @property {string} [dir] folder for the database and certificates (a new temporary one)
 * @property {string} [database] database file (dir/site.db)
 * @property {boolean} [https] serve over HTTPS with a test authority made in `dir`
 * @property {string} [address] 127.0.0.1 unless given
 * @property {number} [port] 0 (a free port) unless given
 * @property {string} [releases] releases folder
 * @property {string} [files] avatars folder
 * @property {string[]} [origins] allowed origins (the site's defaults otherwise)
 * @property {AccountSeed[]} [accounts] accounts to create before it starts
 * @property {string[]} [args] further options of `olvane-site serve`
 * @property {string} [bin] the program to run (SITE_BIN unless given)
 */

/**
 * @typedef {object} RunningSite
 * @property {string} url scheme, host and port, no trailing slash
 * @property {string} dir
 * @property {string} database
 * @property {string | null} ca the test authority's certificate (PEM), HTTPS only
 * @property {string | null} caFile
 * @property {() => string} log the request log so far
 * @property {(target: string, options?: Parameters<typeof request>[2]) => Promise<Answer>} request
 * @property {(name: string, password: string) => Promise<string>} signIn the token
 * @property {() => Promise<number | null>} stop SIGTERM, then the exit code
 * @property {() => Promise<void>} kill SIGKILL, nothing flushed
 * @property {(signal: NodeJS.Signals) => void} signal sends one to the program (SIGSTOP, SIGCONT)
 * @property {() => Promise<void>} restart after a stop or a kill: the same options, port
 *   and database
 * @property {() => void} cleanup removes a temporary `dir`
 */

/**
 * @param {SiteOptions} [options]
 * @returns {Promise<RunningSite>}
 */
export async function startSite(options = {}) {
  const ownDir = !options.dir;
  const dir = options.dir ?? mkdtempSync(path.join(tmpdir(), "olvane-site-"));
  const database = options.database ?? path.join(dir, "site.db");
  if (options.accounts?.length) await createAccounts(database, options.accounts);
  const args = [
    "serve",
    "--database",
    database,
    "--address",
    options.address ?? "127.0.0.1",
    "--port",
    String(options.port ?? 0),
  ];
  let ca = null;
  let caFile = null;
  if (options.https) {
    const authority = await makeTestAuthority(dir);
    args.push("--cert", authority.certFile, "--key", authority.keyFile);
    caFile = authority.caFile;
    ca = readFileSync(caFile, "utf8");
  }
  if (options.releases) args.push("--releases", options.releases);
  if (options.files) args.push("--files", options.files);
  for (const origin of options.origins ?? []) args.push("--origin", origin);
  args.push(...(options.args ?? []));

  let log = "";
  /** @param {string[]} serveArgs */
  async function launch(serveArgs) {
    const child = spawn(options.bin ?? SITE_BIN, serveArgs, { stdio: ["ignore", "pipe", "pipe"] });
    child.stderr.on("data", (d) => (log += d));
    const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
    const url = await new Promise((resolve, reject) => {
      let out = "";
      const timer = setTimeout(
        () => reject(new Error(`olvane-site did not start: ${log}`)),
        15_000,
      );
      child.stdout.on("data", (d) => {
        out += d;
        const found = /listening on (\S+)/.exec(out);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      child.on("exit", (code) => {
        clearTimeout(timer);
        reject(new Error(`olvane-site exited with ${code}: ${log}`));
      });
    });
    return { child, exited: /** @type {Promise<number | null>} */ (exited), url };
  }
  let running = await launch(args);
  const { url } = running;

  /** @type {RunningSite} */
  const site = {
    url,
    dir,
    database,
    ca,
    caFile,
    log: () => log,
    request: (target, requestOptions = {}) => request(url, target, { ca, ...requestOptions }),
    signIn: async (name, password) => {
      const answer = await site.request("/api/app/login", {
        method: "POST",
        body: JSON.stringify({ username: name, password }),
      });
      if (answer.status !== 200)
        throw new Error(`sign-in ${name}: ${answer.status} ${answer.text}`);
      return answer.json().token;
    },
    stop: async () => {
      if (running.child.exitCode === null) running.child.kill("SIGTERM");
      return running.exited;
    },
    kill: async () => {
      if (running.child.exitCode === null) running.child.kill("SIGKILL");
      await running.exited;
    },
    signal: (name) => void running.child.kill(name),
    restart: async () => {
      // The port the system chose the first time, so that clients keep their address.
      const again = [...args];
      again[again.indexOf("--port") + 1] = new URL(url).port;
      running = await launch(again);
    },
    cleanup: () => {
      if (ownDir) rmSync(dir, { recursive: true, force: true });
    },
  };
  return site;
}

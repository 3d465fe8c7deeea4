// The real olvane-site read to the letter of HTTP/1.1, over raw sockets: a table of
// requests as a hostile or careless client writes them, each with its status, whether
// the connection ends after it, and the line the log writes for it; 100 Continue;
// requests sent in one go before the client closes its side; and ranges, which only
// the files take, directly and through nginx as site/nginx-cluster.conf sets it up.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import tls from "node:tls";
import { after, before, describe, test } from "node:test";
import { startNginx } from "../cluster/cluster.mjs";
import { request, startSite } from "./harness.mjs";

const PASSWORD = "bonjour-olvane";
const PACKAGE = "PK\x03\x04 the package, thirty bytes";
const LOGIN_BODY = JSON.stringify({ username: "alice", password: PASSWORD });
/** Sent after each request of the table: answered only if the connection stayed open. */
const PROBE = "GET /site.css HTTP/1.1\r\nHost: olvane\r\n\r\n";

/**
 * @typedef {object} Answer
 * @property {number} status
 * @property {Record<string, string>} headers names in lower case
 * @property {Buffer} body
 */

/**
 * The answers in `bytes`, interim ones (1xx) included. A HEAD's answer has no body:
 * none of these tests reads one.
 * @param {Buffer} bytes
 * @returns {Answer[]}
 */
function answersIn(bytes) {
  const answers = [];
  let at = 0;
  while (at < bytes.length) {
    const end = bytes.indexOf("\r\n\r\n", at);
    if (end < 0) throw new Error(`a cut answer: ${bytes.subarray(at).toString("latin1")}`);
    const [line, ...fields] = bytes.subarray(at, end).toString("latin1").split("\r\n");
    /** @type {Record<string, string>} */
    const headers = {};
    for (const field of fields) {
      const colon = field.indexOf(":");
      headers[field.slice(0, colon).toLowerCase()] = field.slice(colon + 1).trim();
    }
    const length = Number(headers["content-length"] ?? 0);
    answers.push({
      status: Number(line.split(" ")[1]),
      headers,
      body: bytes.subarray(end + 4, end + 4 + length),
    });
    at = end + 4 + length;
  }
  return answers;
}

/**
 * Sends `bytes` in one write, closes the sending side (as `nc -N` does) and reads
 * until the site closes the connection.
 * @param {string} url
 * @param {string | Buffer} bytes
 * @param {{ ca?: string | null }} [options] over TLS when `ca` is given
 */
function exchange(url, bytes, { ca } = {}) {
  const { hostname, port } = new URL(url);
  const where = { host: hostname, port: Number(port) };
  const started = performance.now();
  const socket = ca ? tls.connect({ ...where, ca }) : net.connect(where);
  /** @type {Buffer[]} */
  const chunks = [];
  socket.on(ca ? "secureConnect" : "connect", () => socket.end(bytes));
  socket.on("data", (chunk) => chunks.push(chunk));
  return /** @type {Promise<{ answers: Answer[], ms: number }>} */ (
    new Promise((resolve, reject) => {
      socket.on("error", reject);
      socket.on("close", () =>
        resolve({ answers: answersIn(Buffer.concat(chunks)), ms: performance.now() - started }),
      );
    })
  );
}

/**
 * The log lines written after the first `from` characters, once there are `count`.
 * @param {import("./harness.mjs").RunningSite} site
 * @param {number} from
 * @param {number} count
 */
async function logLinesAfter(site, from, count) {
  /** @type {string[]} */
  let lines = [];
  for (let waited = 0; waited < 5000; waited += 10) {
    lines = site.log().slice(from).split("\n").slice(0, -1);
    if (lines.length >= count) break;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return lines;
}

const LINE = /^\S+Z (\S+) (\S+) (\S+) (\d{3}) \d+B ([\d.]+)ms$/;

/**
 * @typedef {object} RawCase
 * @property {string} name
 * @property {string} bytes the request, one byte a character (latin1)
 * @property {number} status
 * @property {boolean} closes whether the connection ends after the answer
 * @property {string} logged method and path as the log writes them
 * @property {(answer: Answer) => void} [check] more about the answer
 */

/** A new folder with a package in releases/ and a picture in files/. */
function withFiles() {
  const dir = mkdtempSync(path.join(tmpdir(), "olvane-site-"));
  mkdirSync(path.join(dir, "releases"));
  mkdirSync(path.join(dir, "files"));
  writeFileSync(path.join(dir, "releases", "olvane-0.5.0.zip"), PACKAGE, "latin1");
  writeFileSync(path.join(dir, "files", "a.png"), "\x89PNG", "latin1");
  return dir;
}

const host = "Host: olvane\r\n";
/** @type {RawCase[]} */
const RAW_CASES = [
  {
    name: "a sound request",
    bytes: `GET / HTTP/1.1\r\n${host}\r\n`,
    status: 200,
    closes: false,
    logged: "GET /",
  },
  {
    name: "empty lines before the request line",
    bytes: `\r\n\r\nGET /site.css HTTP/1.1\r\n${host}\r\n`,
    status: 200,
    closes: false,
    logged: "GET /site.css",
  },
  {
    name: "Connection: close",
    bytes: `GET / HTTP/1.1\r\n${host}Connection: Close\r\n\r\n`,
    status: 200,
    closes: true,
    logged: "GET /",
  },
  {
    name: "HTTP/1.0, which needs no Host",
    bytes: "GET /site.css HTTP/1.0\r\n\r\n",
    status: 200,
    closes: true,
    logged: "GET /site.css",
  },
  // The request line, which the log writes with its control bytes escaped.
  {
    name: "a carriage return that would forge a log line",
    bytes: `GET /a\rFORGED-LINE HTTP/1.1\r\n${host}\r\n`,
    status: 400,
    closes: true,
    logged: "GET /a\\x0dFORGED-LINE",
  },
  {
    name: "a line feed in the target",
    bytes: `GET /a\n2026-01-01T00:00:00.000Z HTTP/1.1\r\n${host}\r\n`,
    status: 400,
    closes: true,
    logged: "GET /a\\x0a2026-01-01T00:00:00.000Z",
  },
  {
    name: "a terminal title and a bell",
    bytes: `GET /\x1b]0;owned\x07 HTTP/1.1\r\n${host}\r\n`,
    status: 400,
    closes: true,
    logged: "GET /\\x1b]0;owned\\x07",
  },
  {
    name: "DEL and a colour in the method",
    bytes: `G\x7f\x1b[31mT / HTTP/1.1\r\n${host}\r\n`,
    status: 400,
    closes: true,
    logged: "G\\x7f\\x1b[31mT /",
  },
  {
    name: "a C1 control (CSI) in UTF-8",
    bytes: `GET /\xc2\x9b31m HTTP/1.1\r\n${host}\r\n`,
    status: 400,
    closes: true,
    logged: "GET /\\xc2\\x9b31m",
  },
  {
    name: "a backslash that could pass for an escape",
    bytes: `GET /\\x0d HTTP/1.1\r\n${host}\r\n`,
    status: 404,
    closes: false,
    logged: "GET /\\x5cx0d",
  },
  {
    name: "two spaces in the request line",
    bytes: `GET  / HTTP/1.1\r\n${host}\r\n`,
    status: 400,
    closes: true,
    logged: "GET -",
  },
  {
    name: "an unknown version",
    bytes: `HEAD /inscription HTTP/9.9\r\n${host}\r\n`,
    status: 505,
    closes: true,
    logged: "HEAD /inscription",
  },
  {
    name: "an unknown method",
    bytes: `BREW /inscription HTTP/1.1\r\n${host}\r\n`,
    status: 400,
    closes: false,
    logged: "BREW /inscription",
  },
  // Fields.
  {
    name: "a space before the colon",
    bytes: "GET / HTTP/1.1\r\nHost : olvane\r\n\r\n",
    status: 400,
    closes: true,
    logged: "GET /",
  },
  {
    name: "a bare carriage return in a value",
    bytes: `GET / HTTP/1.1\r\n${host}X-A: 1\rX-B: 2\r\n\r\n`,
    status: 400,
    closes: true,
    logged: "GET /",
  },
  {
    name: "a bare line feed ending a field",
    bytes: `GET / HTTP/1.1\r\n${host}X-A: 1\nX-B: 2\r\n\r\n`,
    status: 400,
    closes: true,
    logged: "GET /",
  },
  {
    name: "NUL in a value",
    bytes: `GET / HTTP/1.1\r\n${host}X-A: a\0b\r\n\r\n`,
    status: 400,
    closes: true,
    logged: "GET /",
  },
  {
    name: "NUL in a name",
    bytes: `GET / HTTP/1.1\r\n${host}X-\0A: 1\r\n\r\n`,
    status: 400,
    closes: true,
    logged: "GET /",
  },
  {
    name: "an escape in a value",
    bytes: `GET / HTTP/1.1\r\n${host}X-A: \x1b[2J\r\n\r\n`,
    status: 400,
    closes: true,
    logged: "GET /",
  },
  {
    name: "a folded line (obs-fold)",
    bytes: `GET / HTTP/1.1\r\n${host}X-A: 1\r\n 2\r\n\r\n`,
    status: 400,
    closes: true,
    logged: "GET /",
  },
  {
    name: "HTTP/1.1 without Host",
    bytes: "GET / HTTP/1.1\r\n\r\n",
    status: 400,
    closes: true,
    logged: "GET /",
  },
  {
    name: "two Host fields",
    bytes: `GET / HTTP/1.1\r\n${host}${host}\r\n`,
    status: 400,
    closes: true,
    logged: "GET /",
  },
  {
    name: "a body of unknown length",
    bytes: `POST /api/app/login HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n`,
    status: 411,
    closes: true,
    logged: "POST /api/app/login",
  },
  {
    name: "an unknown expectation",
    bytes: `GET / HTTP/1.1\r\n${host}Expect: teapot\r\n\r\n`,
    status: 417,
    closes: true,
    logged: "GET /",
  },
  // Range: only files take it.
  {
    name: "a range of a page",
    bytes: `GET / HTTP/1.1\r\n${host}Range: bytes=0-10\r\n\r\n`,
    status: 200,
    closes: false,
    logged: "GET /",
    check: (answer) => {
      assert.match(answer.body.toString(), /<\/html>\s*$/);
      assert.equal(answer.headers["content-range"], undefined);
      assert.equal(answer.headers["accept-ranges"], undefined);
    },
  },
  {
    name: "a malformed range of a page",
    bytes: `GET / HTTP/1.1\r\n${host}Range: bytes=5-1\r\n\r\n`,
    status: 200,
    closes: false,
    logged: "GET /",
  },
  {
    name: "ranges of a sign-in",
    bytes:
      `POST /api/app/login HTTP/1.1\r\n${host}Range: bytes=0-5,7-9\r\n` +
      `Content-Type: application/json\r\nContent-Length: ${LOGIN_BODY.length}\r\n\r\n${LOGIN_BODY}`,
    status: 200,
    closes: false,
    logged: "POST /api/app/login",
    check: (answer) => {
      assert.equal(JSON.parse(answer.body.toString()).username, "alice");
      assert.match(answer.headers["content-type"], /^application\/json/);
      assert.equal(answer.headers["content-range"], undefined);
    },
  },
  {
    name: "a range of an error",
    bytes: `GET /api/nothing HTTP/1.1\r\n${host}Range: bytes=0-1\r\n\r\n`,
    status: 404,
    closes: false,
    logged: "GET /api/nothing",
    check: (answer) => assert.equal(answer.body.toString(), "Adresse inconnue."),
  },
  {
    name: "a range of a package",
    bytes: `GET /telechargements/olvane-0.5.0.zip HTTP/1.1\r\n${host}Range: bytes=4-6\r\n\r\n`,
    status: 206,
    closes: false,
    logged: "GET /telechargements/olvane-0.5.0.zip",
    check: (answer) => {
      assert.equal(answer.body.toString("latin1"), PACKAGE.slice(4, 7));
      assert.equal(answer.headers["content-range"], `bytes 4-6/${PACKAGE.length}`);
      assert.equal(answer.headers["accept-ranges"], "bytes");
    },
  },
  {
    name: "the last bytes of a picture",
    bytes: `GET /api/files/a.png HTTP/1.1\r\n${host}Range: bytes=-2\r\n\r\n`,
    status: 206,
    closes: false,
    logged: "GET /api/files/a.png",
    check: (answer) => {
      assert.equal(answer.body.toString("latin1"), "NG");
      assert.equal(answer.headers["content-range"], "bytes 2-3/4");
    },
  },
  {
    name: "a range past the end of a package",
    bytes: `GET /telechargements/olvane-0.5.0.zip HTTP/1.1\r\n${host}Range: bytes=100-200\r\n\r\n`,
    status: 416,
    closes: false,
    logged: "GET /telechargements/olvane-0.5.0.zip",
    check: (answer) => assert.equal(answer.headers["content-range"], `bytes */${PACKAGE.length}`),
  },
];

describe("requests as written on the wire", () => {
  /** @type {import("./harness.mjs").RunningSite} */
  let site;
  before(async () => {
    const dir = withFiles();
    site = await startSite({
      dir,
      releases: path.join(dir, "releases"),
      files: path.join(dir, "files"),
      accounts: [{ name: "alice", password: PASSWORD }],
    });
  });
  after(async () => {
    await site.stop();
    rmSync(site.dir, { recursive: true, force: true });
  });

  test("each gets its status, ends its connection or not, and one true line of log", async () => {
    for (const c of RAW_CASES) {
      const logged = site.log().length;
      const { answers, ms } = await exchange(site.url, Buffer.from(c.bytes + PROBE, "latin1"));
      assert.equal(answers[0]?.status, c.status, c.name);
      c.check?.(answers[0]);
      // Still open, the connection answers the probe that followed.
      assert.equal(answers.length, c.closes ? 1 : 2, c.name);
      if (c.closes) assert.equal(answers[0].headers.connection, "close", c.name);

      const lines = await logLinesAfter(site, logged, answers.length);
      assert.equal(lines.length, answers.length, `${c.name}: ${lines.join("\n")}`);
      const [, address, method, target, status, took] = LINE.exec(lines[0]) ?? [];
      assert.equal(`${method} ${target}`, c.logged, c.name);
      assert.equal(Number(status), c.status, c.name);
      assert.equal(address, "127.0.0.1", c.name);
      // Timed by the site from the request's first byte: within what the client saw.
      assert.ok(Number(took) <= ms + 0.1, `${c.name}: ${took} ms logged, ${ms} ms seen`);
    }
  });

  test("a client that waits for 100 Continue hears it, then sends its body", async () => {
    const { hostname, port } = new URL(site.url);
    const socket = net.connect({ host: hostname, port: Number(port) });
    /** @type {Buffer[]} */
    const chunks = [];
    const closed = new Promise((resolve) => socket.on("close", resolve));
    const interim = new Promise((resolve) =>
      socket.on("data", (chunk) => {
        chunks.push(chunk);
        resolve(undefined);
      }),
    );
    socket.write(
      `POST /api/app/login HTTP/1.1\r\n${host}Content-Type: application/json\r\n` +
        `Expect: 100-continue\r\nContent-Length: ${LOGIN_BODY.length}\r\n\r\n`,
    );
    await interim;
    assert.equal(Buffer.concat(chunks).toString(), "HTTP/1.1 100 Continue\r\n\r\n");
    socket.end(LOGIN_BODY);
    await closed;
    const [hundred, answer] = answersIn(Buffer.concat(chunks));
    assert.equal(hundred.status, 100);
    assert.equal(answer.status, 200);
    assert.equal(JSON.parse(answer.body.toString()).username, "alice");
  });

  test("a body over the limit is refused at once, without 100 Continue", async () => {
    const { answers } = await exchange(
      site.url,
      `POST /api/app/login HTTP/1.1\r\n${host}Expect: 100-continue\r\nContent-Length: 999999\r\n\r\n`,
    );
    assert.deepEqual(
      answers.map((a) => a.status),
      [413],
    );
  });

  for (const https of [false, true]) {
    test(`requests sent in one go before a half-close all get their answers${https ? " over HTTPS" : ""}`, async () => {
      const secure = https ? await startSite({ https: true, args: ["--quiet"] }) : site;
      try {
        const login =
          `POST /api/app/login HTTP/1.1\r\n${host}Content-Type: application/json\r\n` +
          `Content-Length: 2\r\n\r\n{}`;
        const { answers } = await exchange(
          secure.url,
          PROBE + login + PROBE + "GET /api/nothing HTTP/1.1\r\n" + host + "\r\n",
          {
            ca: secure.ca,
          },
        );
        assert.deepEqual(
          answers.map((a) => a.status),
          [200, 400, 200, 404],
        );
        // None is taken for the last because the client's side closed first; the site
        // closes once all are answered (exchange() waits for that).
        assert.ok(answers.slice(0, 3).every((a) => a.headers.connection === undefined));
      } finally {
        if (https) {
          await secure.stop();
          secure.cleanup();
        }
      }
    });
  }
});

test("through nginx, only files take ranges, and the log names the client nginx names", async () => {
  const dir = withFiles();
  const behind = await startSite({
    dir,
    releases: path.join(dir, "releases"),
    args: ["--behind-proxy"],
  });
  const nginx = await startNginx(dir, [Number(new URL(behind.url).port)]);
  try {
    const ask = (/** @type {string} */ target, /** @type {string} */ range) =>
      request(nginx.url, target, { headers: { Range: range }, from: "127.0.0.3" });
    for (const target of ["/", "/site.css", "/api/app/clicker", "/api/nothing"]) {
      for (const range of ["bytes=0-3", "bytes=0-1,3-4"]) {
        const whole = await request(nginx.url, target);
        const answer = await ask(target, range);
        assert.equal(answer.status, whole.status, `${target} ${range}`);
        assert.equal(answer.text, whole.text, `${target} ${range}`);
        assert.equal(answer.headers["content-range"], undefined, `${target} ${range}`);
        assert.equal(answer.headers["accept-ranges"], undefined, `${target} ${range}`);
      }
    }
    const part = await ask("/telechargements/olvane-0.5.0.zip", "bytes=0-3");
    assert.equal(part.status, 206);
    assert.equal(part.text, "PK\x03\x04");
    assert.equal(part.headers["content-range"], `bytes 0-3/${PACKAGE.length}`);
    // Several ranges: the whole file, which nginx leaves whole too.
    const several = await ask("/telechargements/olvane-0.5.0.zip", "bytes=0-1,3-4");
    assert.equal(several.status, 200);
    assert.equal(several.text, PACKAGE);
    assert.equal((await ask("/telechargements/olvane-0.5.0.zip", "bytes=99-")).status, 416);

    const lines = await logLinesAfter(behind, 0, 1);
    assert.match(
      lines.find((l) => l.includes(" 206 ")) ?? "",
      /^\S+Z 127\.0\.0\.3 GET \/telechargements\/olvane-0\.5\.0\.zip 206 4B /,
    );
  } finally {
    await nginx.stop();
    await behind.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

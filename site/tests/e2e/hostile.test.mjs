// Clients that open connections and never finish their requests, against the real
// olvane-site on loopback: each gets a deadline and holds no worker meanwhile, one
// address holds only so many connections, and everyone else is still answered.
// Linux lets a client connect from any 127.x.y.z; those stand for other addresses.
import assert from "node:assert/strict";
import net from "node:net";
import tls from "node:tls";
import { test } from "node:test";
import { startSite } from "./harness.mjs";

/** A slow client sends one more piece this often. */
const DRIBBLE_MS = 1000;
/** How long a test waits for the site to close its slow clients before it fails. */
const GIVE_UP_MS = 30_000;
/** Slow clients in a test: more than the site's worker threads. */
const SLOW_CLIENTS = 100;

const sleep = (/** @type {number} */ ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * @typedef {object} SlowClient
 * @property {Promise<{ byServer: boolean, received: string }>} ended
 * @property {() => boolean} open whether the connection is still open
 * @property {() => void} stop
 */

/**
 * A connection from `from` that sends `start` once connected (over TLS when `ca` is
 * given), then one of `pieces` in turn every DRIBBLE_MS, until the site closes it or
 * the test stops it.
 * @param {{ url: string, from: string, start: string, pieces?: string[], ca?: string }} options
 * @returns {SlowClient}
 */
function slowClient({ url, from, start, pieces = [], ca }) {
  const { hostname, port } = new URL(url);
  const where = { host: hostname, port: Number(port), localAddress: from };
  const socket = ca ? tls.connect({ ...where, ca }) : net.connect(where);
  let received = "";
  let stopped = false;
  let closed = false;
  /** @type {NodeJS.Timeout | undefined} */
  let timer;
  socket.on(ca ? "secureConnect" : "connect", () => {
    socket.write(start);
    let next = 0;
    if (pieces.length) {
      timer = setInterval(() => socket.write(pieces[next++ % pieces.length]), DRIBBLE_MS);
    }
  });
  socket.on("data", (chunk) => (received += chunk));
  socket.on("end", () => clearInterval(timer));
  socket.on("error", () => {});
  const ended = new Promise((resolve) =>
    socket.on("close", () => {
      clearInterval(timer);
      closed = true;
      resolve({ byServer: !stopped, received });
    }),
  );
  return {
    ended: /** @type {Promise<{ byServer: boolean, received: string }>} */ (ended),
    open: () => !closed,
    stop: () => {
      stopped = true;
      socket.destroy();
    },
  };
}

/**
 * Waits until every client has been closed, or fails after GIVE_UP_MS.
 * @param {SlowClient[]} clients
 */
async function allEnded(clients) {
  /** @type {NodeJS.Timeout | undefined} */
  let timer;
  /** @type {Promise<never>} */
  const giveUp = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error("the site left slow clients open")), GIVE_UP_MS);
  });
  try {
    return await Promise.race([Promise.all(clients.map((c) => c.ended)), giveUp]);
  } finally {
    clearTimeout(timer);
  }
}

/** Loopback addresses other than the test's own, for the slow clients. */
const elsewhere = (/** @type {number} */ i) => `127.0.0.${10 + (i % 5)}`;

const HEAD = "POST /api/app/login HTTP/1.1\r\nHost: olvane\r\n";
/** Requests that never finish: headers, a body, and the next request on a kept connection. */
const DRIBBLES = [
  { start: HEAD, pieces: ["X-Lent: 1\r\n"] },
  {
    start: `${HEAD}Content-Type: application/json\r\nContent-Length: 2000\r\n\r\n{`,
    pieces: [" "],
  },
  {
    start: "GET /site.css HTTP/1.1\r\nHost: olvane\r\n\r\nGET / HTTP/1.1\r\n",
    pieces: ["X: 1\r\n"],
  },
];

test("requests that dribble in hold no worker and end in 408 at their deadline", async () => {
  const site = await startSite({ args: ["--quiet"] });
  /** @type {SlowClient[]} */
  const clients = [];
  try {
    for (let i = 0; i < SLOW_CLIENTS; i++) {
      clients.push(slowClient({ url: site.url, from: elsewhere(i), ...DRIBBLES[i % 3] }));
    }
    await sleep(1500);
    const answer = await site.request("/site.css");
    assert.equal(answer.status, 200);

    const ends = await allEnded(clients);
    ends.forEach(({ byServer, received }, i) => {
      assert.ok(byServer, `client ${i} was not closed by the site`);
      assert.match(received, /HTTP\/1\.1 408 [^]*"error"/, `client ${i}`);
      if (i % 3 === 2) assert.match(received, /^HTTP\/1\.1 200 /, `client ${i}`);
    });
  } finally {
    clients.forEach((c) => c.stop());
    await site.stop();
    site.cleanup();
  }
});

test("over HTTPS, handshakes and requests that never finish hold no worker either", async () => {
  const site = await startSite({ https: true, args: ["--quiet"] });
  /** @type {SlowClient[]} */
  const clients = [];
  try {
    for (let i = 0; i < SLOW_CLIENTS; i++) {
      // Even: a TLS record announced and sent a byte at a time; odd: headers over TLS.
      clients.push(
        i % 2 === 0
          ? slowClient({
              url: site.url,
              from: elsewhere(i),
              start: "\x16\x03\x01\x02\x00",
              pieces: ["\x01"],
            })
          : slowClient({ url: site.url, from: elsewhere(i), ca: site.ca ?? "", ...DRIBBLES[0] }),
      );
    }
    await sleep(1500);
    assert.equal((await site.request("/site.css")).status, 200);

    const ends = await allEnded(clients);
    ends.forEach(({ byServer, received }, i) => {
      assert.ok(byServer, `client ${i} was not closed by the site`);
      if (i % 2 === 0) assert.equal(received, "", `client ${i}`);
      else assert.match(received, /^HTTP\/1\.1 408 /, `client ${i}`);
    });
  } finally {
    clients.forEach((c) => c.stop());
    await site.stop();
    site.cleanup();
  }
});

test("one address holds at most its share of connections; others are still answered", async () => {
  const site = await startSite({ args: ["--quiet", "--connections-per-address", "8"] });
  const from = "127.0.0.2";
  /** @type {SlowClient[]} */
  const held = [];
  try {
    for (let i = 0; i < 8; i++) held.push(slowClient({ url: site.url, from, start: "" }));
    await sleep(300);
    const over = await slowClient({ url: site.url, from, start: "" }).ended;
    assert.deepEqual(over, { byServer: true, received: "" });
    // Closed at once, not at a deadline: the connections made before it are still open.
    assert.ok(held.every((c) => c.open()));
    await assert.rejects(site.request("/site.css", { from }));
    assert.equal((await site.request("/site.css")).status, 200);

    held.forEach((c) => c.stop());
    let status = 0;
    for (let tries = 0; tries < 50 && status !== 200; tries++) {
      await sleep(100);
      status = await site.request("/site.css", { from }).then(
        (answer) => answer.status,
        () => 0,
      );
    }
    assert.equal(status, 200, "the address got its connections back");
  } finally {
    held.forEach((c) => c.stop());
    await site.stop();
    site.cleanup();
  }
});

// SIGKILL of one of two olvane-site processes behind nginx in the middle of a
// stream of score posts: the other goes on answering, and every post answered
// with 2xx is in the database.
import assert from "node:assert/strict";
import { test } from "node:test";
import { request } from "../e2e/harness.mjs";
import { startCluster } from "./cluster.mjs";

const PASSWORD = "bonjour-olvane";
const NAMES = ["k1", "k2", "k3", "k4"];
const WORKERS_PER_ACCOUNT = 3;
const RUN_MS = 600;
const MAX_POSTS = 6000;

test("a process killed under load loses no answered post and the other goes on", async () => {
  const cluster = await startCluster({
    accounts: NAMES.map((name) => ({ name, password: PASSWORD })),
    args: ["--quiet", "--posts-per-minute", "1000000"],
  });
  try {
    /** @type {string[]} */
    const tokens = [];
    for (const name of NAMES) {
      const answer = await request(cluster.url, "/api/app/login", {
        method: "POST",
        body: JSON.stringify({ username: name, password: PASSWORD }),
      });
      tokens.push(answer.json().token);
    }
    /** @type {number[]} the highest total answered 2xx, per account */
    const acknowledged = NAMES.map(() => 0);
    let next = 0;
    let stopping = false;
    let killed = false;
    let answeredAfterKill = 0;
    const worker = async (/** @type {number} */ index) => {
      while (!stopping && next < MAX_POSTS) {
        const total = ++next * 10;
        const answer = await request(cluster.url, "/api/app/clicker", {
          method: "POST",
          token: tokens[index],
          body: JSON.stringify({ total, seenReset: 0 }),
        }).catch(() => null);
        if (answer && answer.status >= 200 && answer.status < 300) {
          acknowledged[index] = Math.max(acknowledged[index], total);
          if (killed) answeredAfterKill++;
        }
      }
    };
    const workers = NAMES.flatMap((_, index) =>
      Array.from({ length: WORKERS_PER_ACCOUNT }, () => worker(index)),
    );
    await new Promise((resolve) => setTimeout(resolve, RUN_MS));
    await cluster.sites[0].kill();
    killed = true;
    await new Promise((resolve) => setTimeout(resolve, RUN_MS));
    stopping = true;
    await Promise.all(workers);
    assert.ok(next > 50, `only ${next} posts were sent`);
    assert.ok(answeredAfterKill > 0, "the surviving process answered nothing");

    const survivor = cluster.sites[1];
    const board = (await survivor.request("/api/app/clicker", { token: tokens[0] })).json();
    NAMES.forEach((name, index) => {
      const entry = board.top.find((/** @type {{ username: string }} */ e) => e.username === name);
      assert.ok(entry.total >= acknowledged[index], `${name} lost answered posts`);
    });
  } finally {
    await cluster.close();
  }
});

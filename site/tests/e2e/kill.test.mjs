// SIGKILL in the middle of a stream of score posts: every post the site answered
// with 2xx is still there when it starts again on the same database.
import assert from "node:assert/strict";
import { test } from "node:test";
import { startSite } from "./harness.mjs";

const PASSWORD = "bonjour-olvane";
const NAMES = ["k1", "k2", "k3", "k4"];
const WORKERS_PER_ACCOUNT = 3;
const RUN_MS = 800;
const MAX_POSTS = 6000;

test("a killed site loses no answered post", async () => {
  const site = await startSite({
    accounts: NAMES.map((name) => ({ name, password: PASSWORD })),
    args: ["--posts-per-minute", "1000000", "--quiet"],
  });
  try {
    /** @type {string[]} */
    const tokens = [];
    for (const name of NAMES) tokens.push(await site.signIn(name, PASSWORD));

    /** @type {Map<string, number>} the highest total answered 2xx, per account */
    const acknowledged = new Map(NAMES.map((name) => [name, 0]));
    let next = 0;
    let sent = 0;
    let stopping = false;
    const worker = async (/** @type {number} */ index) => {
      const name = NAMES[index];
      while (!stopping && sent < MAX_POSTS) {
        sent++;
        const total = ++next * 10;
        try {
          const answer = await site.request("/api/app/clicker", {
            method: "POST",
            token: tokens[index],
            body: JSON.stringify({ total, seenReset: 0 }),
          });
          if (answer.status >= 200 && answer.status < 300) {
            acknowledged.set(name, Math.max(acknowledged.get(name) ?? 0, total));
          }
        } catch {
          return; // the server is gone
        }
      }
    };
    const workers = NAMES.flatMap((_, index) =>
      Array.from({ length: WORKERS_PER_ACCOUNT }, () => worker(index)),
    );
    await new Promise((resolve) => setTimeout(resolve, RUN_MS));
    await site.kill();
    stopping = true;
    await Promise.all(workers);
    assert.ok(sent > 50, `only ${sent} posts were sent before the kill`);

    const again = await startSite({ dir: site.dir, database: site.database, args: ["--quiet"] });
    try {
      const board = (await again.request("/api/app/clicker", { token: tokens[0] })).json();
      for (const name of NAMES) {
        const entry = board.top.find(
          (/** @type {{ username: string }} */ e) => e.username === name,
        );
        assert.ok(entry.total >= (acknowledged.get(name) ?? 0), `${name} lost answered posts`);
      }
    } finally {
      await again.stop();
    }
  } finally {
    await site.kill();
    site.cleanup();
  }
});

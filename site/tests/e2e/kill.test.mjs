// SIGKILL in the middle of a stream of score posts: every post the site answered
// with 2xx is still there when it starts again on the same database.
import assert from "node:assert/strict";
import { test } from "node:test";
import { killMidStream } from "./kill-mid-stream.mjs";

const NAMES = ["k1", "k2", "k3", "k4"];

test("a killed site loses no answered post", async () => {
  /** @type {Map<string, number>} the highest total answered 2xx, per account */
  const acknowledged = new Map(NAMES.map((name) => [name, 0]));
  let next = 0;
  await killMidStream({
    names: NAMES,
    args: ["--posts-per-minute", "1000000"],
    clientsPerAccount: 3,
    send: async (site, token, account) => {
      const total = ++next * 10;
      const answer = await site.request("/api/app/clicker", {
        method: "POST",
        token,
        body: JSON.stringify({ total, seenReset: 0 }),
      });
      if (answer.status >= 200 && answer.status < 300) {
        const name = NAMES[account];
        acknowledged.set(name, Math.max(acknowledged.get(name) ?? 0, total));
      }
    },
    check: async (again, tokens) => {
      assert.ok(next > 50, `only ${next} posts were sent before the kill`);
      const board = (await again.request("/api/app/clicker", { token: tokens[0] })).json();
      for (const name of NAMES) {
        const entry = board.top.find(
          (/** @type {{ username: string }} */ e) => e.username === name,
        );
        assert.ok(entry.total >= (acknowledged.get(name) ?? 0), `${name} lost answered posts`);
      }
    },
  });
});

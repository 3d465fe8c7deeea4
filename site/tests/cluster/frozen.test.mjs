// One of two olvane-site processes stopped (SIGSTOP) while its transaction holds
// the rows of the accounts both are posting to: the server ends that transaction,
// the other process goes on answering, and once the stopped one is let go every
// post answered with 2xx is in the database.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { test } from "node:test";
import { promisify } from "node:util";
import { request } from "../e2e/harness.mjs";
import { startCluster } from "./cluster.mjs";

const run = promisify(execFile);
const PASSWORD = "bonjour-olvane";
const NAMES = ["f1", "f2", "f3"];
const WORKERS_PER_ACCOUNT_AND_PROCESS = 2;
const ANSWERS_WHILE_STOPPED = 20;

/** @param {string} conninfo @param {string} sql the rows, one per line */
async function query(conninfo, sql) {
  const { stdout } = await run("psql", [conninfo, "-Atc", sql]);
  return stdout.trim();
}

/** @param {number} ms */
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A session that has sat inside a transaction for a while (no running process
// leaves one so) and that another session waits for.
const HELD_ROWS_BLOCK_SOMEONE = `
  SELECT count(*) FROM pg_stat_activity AS waiting
  WHERE EXISTS (SELECT 1 FROM unnest(pg_blocking_pids(waiting.pid)) AS holder(pid)
    JOIN pg_stat_activity AS h ON h.pid = holder.pid
    WHERE h.state = 'idle in transaction' AND now() - h.state_change > interval '200 ms')`;

test(
  "a process stopped amid its transaction holds no rows for the other, and loses no answered post",
  { timeout: 120_000 },
  async () => {
    const cluster = await startCluster({
      accounts: NAMES.map((name) => ({ name, password: PASSWORD })),
      args: ["--quiet", "--posts-per-minute", "1000000"],
    });
    const [frozen, other] = cluster.sites;
    const psql = (/** @type {string} */ sql) => query(cluster.postgres.conninfo, sql);
    try {
      /** @type {string[]} */
      const tokens = [];
      for (const name of NAMES) tokens.push(await other.signIn(name, PASSWORD));
      /** @type {number[]} the highest total answered 2xx, per account */
      const acknowledged = NAMES.map(() => 0);
      let next = 0;
      let stopping = false;
      let holding = false;
      let answeredWhileHolding = 0;
      let frozenAnsweredAfter = 0;
      let released = false;
      const worker = async (/** @type {number} */ index, /** @type {string} */ base) => {
        while (!stopping) {
          const total = ++next * 10;
          const sentWhileHolding = holding;
          const answer = await request(base, "/api/app/clicker", {
            method: "POST",
            token: tokens[index],
            body: JSON.stringify({ total, seenReset: 0 }),
          }).catch(() => null);
          if (!answer || answer.status < 200 || answer.status >= 300) continue;
          acknowledged[index] = Math.max(acknowledged[index], total);
          if (sentWhileHolding && base === other.url) answeredWhileHolding++;
          if (released && base === frozen.url) frozenAnsweredAfter++;
        }
      };
      const workers = NAMES.flatMap((_, index) =>
        [frozen.url, other.url].flatMap((base) =>
          Array.from({ length: WORKERS_PER_ACCOUNT_AND_PROCESS }, () => worker(index, base)),
        ),
      );

      // Stopped at a random moment, the process may be between transactions:
      // it is let go and stopped again until it holds rows someone waits for.
      while (!holding) {
        await pause(50);
        frozen.signal("SIGSTOP");
        for (let look = 0; look < 10 && !holding; look++) {
          await pause(50);
          holding = Number(await psql(HELD_ROWS_BLOCK_SOMEONE)) > 0;
        }
        if (!holding) frozen.signal("SIGCONT");
      }
      while (answeredWhileHolding < ANSWERS_WHILE_STOPPED) await pause(20);
      holding = false;
      frozen.signal("SIGCONT");
      released = true;
      while (frozenAnsweredAfter === 0) await pause(20);
      stopping = true;
      await Promise.all(workers);

      const rows = await psql("SELECT name || ' ' || total FROM accounts ORDER BY name");
      const stored = new Map(
        rows.split("\n").map((line) => [line.split(" ")[0], Number(line.split(" ")[1])]),
      );
      NAMES.forEach((name, index) => {
        assert.ok(
          /** @type {number} */ (stored.get(name)) >= acknowledged[index],
          `${name} lost answered posts: ${stored.get(name)} < ${acknowledged[index]}`,
        );
      });
    } finally {
      frozen.signal("SIGCONT");
      await cluster.close();
    }
  },
);

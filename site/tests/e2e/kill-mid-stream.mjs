// The frame of the kill tests: clients of a few accounts send requests as fast as the
// site answers, the site is killed (SIGKILL) in the middle of the stream, then starts
// again on the same database for the test to check that what it answered is there.
import { startSite } from "./harness.mjs";

const PASSWORD = "bonjour-olvane";
const RUN_MS = 800;
const MAX_REQUESTS = 6000;

/**
 * @param {object} stream
 * @param {string[]} stream.names the accounts, made before the site starts
 * @param {string[]} stream.args options of the site under load
 * @param {number} stream.clientsPerAccount
 * @param {(site: Awaited<ReturnType<typeof startSite>>, token: string, account: number)
 *   => Promise<void>} stream.send one request and what its answer tells the test
 * @param {(again: Awaited<ReturnType<typeof startSite>>, tokens: string[]) => Promise<void>}
 *   stream.check what must be there after the restart
 */
export async function killMidStream({ names, args, clientsPerAccount, send, check }) {
  const site = await startSite({
    accounts: names.map((name) => ({ name, password: PASSWORD })),
    args: [...args, "--quiet"],
  });
  try {
    /** @type {string[]} */
    const tokens = [];
    for (const name of names) tokens.push(await site.signIn(name, PASSWORD));
    let sent = 0;
    let stopping = false;
    const client = async (/** @type {number} */ account) => {
      while (!stopping && sent < MAX_REQUESTS) {
        sent++;
        try {
          await send(site, tokens[account], account);
        } catch {
          return; // the server is gone
        }
      }
    };
    const clients = names.flatMap((_, account) =>
      Array.from({ length: clientsPerAccount }, () => client(account)),
    );
    await new Promise((resolve) => setTimeout(resolve, RUN_MS));
    await site.kill();
    stopping = true;
    await Promise.all(clients);

    const again = await startSite({ dir: site.dir, database: site.database, args: ["--quiet"] });
    try {
      await check(again, tokens);
    } finally {
      await again.stop();
    }
  } finally {
    await site.kill();
    site.cleanup();
  }
}

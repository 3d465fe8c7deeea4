// SIGKILL in the middle of a stream of saved-game uploads: every upload the site
// answered with 200 is still there, record and all, when it starts again on the
// same database.
import assert from "node:assert/strict";
import { test } from "node:test";
import { startSite } from "./harness.mjs";

const PASSWORD = "bonjour-olvane";
const NAMES = ["s1", "s2", "s3", "s4"];
const DEVICES_PER_ACCOUNT = 2;
const RUN_MS = 800;
const MAX_UPLOADS = 6000;
// Uploads stored but not answered before the kill may have pushed this many of the
// oldest answered ones out of the versions kept: at most one per device.
const KEPT_NEWEST = 20 - DEVICES_PER_ACCOUNT;

test("a killed site loses no answered upload", async () => {
  const site = await startSite({
    accounts: NAMES.map((name) => ({ name, password: PASSWORD })),
    args: ["--saves-per-minute", "1000000", "--quiet"],
  });
  try {
    /** @type {string[]} */
    const tokens = [];
    for (const name of NAMES) tokens.push(await site.signIn(name, PASSWORD));

    /** @type {Map<number, number>[]} per account: id answered 200 → the record's total */
    const acknowledged = NAMES.map(() => new Map());
    /** @type {(number | null)[]} the latest id each account's devices know of */
    const latest = NAMES.map(() => null);
    let next = 0;
    let stopping = false;
    const device = async (/** @type {number} */ index) => {
      while (!stopping && next < MAX_UPLOADS) {
        const total = ++next;
        try {
          const answer = await site.request("/api/app/save", {
            method: "PUT",
            token: tokens[index],
            body: JSON.stringify({
              save: { total, at: total, owned: { ferme: total } },
              basedOn: latest[index],
              device: `appareil ${index}`,
            }),
          });
          if (answer.status === 200) {
            const { id } = answer.json();
            acknowledged[index].set(id, total);
            latest[index] = Math.max(latest[index] ?? 0, id);
          } else if (answer.status === 409) {
            // The other device stored first: carry on from its version.
            latest[index] = answer.json().latest.id;
          }
        } catch {
          return; // the server is gone
        }
      }
    };
    const devices = NAMES.flatMap((_, index) =>
      Array.from({ length: DEVICES_PER_ACCOUNT }, () => device(index)),
    );
    await new Promise((resolve) => setTimeout(resolve, RUN_MS));
    await site.kill();
    stopping = true;
    await Promise.all(devices);
    const answered = acknowledged.reduce((sum, ids) => sum + ids.size, 0);
    assert.ok(answered > 50, `only ${answered} uploads were answered before the kill`);

    const again = await startSite({ dir: site.dir, database: site.database, args: ["--quiet"] });
    try {
      for (const [index, name] of NAMES.entries()) {
        const ids = [...acknowledged[index].keys()].sort((a, b) => b - a);
        const stored = (await again.request("/api/app/save", { token: tokens[index] })).json();
        assert.ok(stored.id >= ids[0], `${name}: the latest answered upload is gone`);
        for (const id of ids.slice(0, KEPT_NEWEST)) {
          const version = await again.request(`/api/app/saves/${id}`, { token: tokens[index] });
          assert.equal(version.status, 200, `${name}: upload ${id} was answered, then lost`);
          assert.equal(version.json().save.total, acknowledged[index].get(id), `${name}: ${id}`);
        }
      }
    } finally {
      await again.stop();
    }
  } finally {
    await site.kill();
    site.cleanup();
  }
});

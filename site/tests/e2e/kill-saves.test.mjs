// SIGKILL in the middle of a stream of saved-game uploads: every upload the site
// answered with 200 is still there, record and all, when it starts again on the
// same database.
import assert from "node:assert/strict";
import { test } from "node:test";
import { killMidStream } from "./kill-mid-stream.mjs";

const NAMES = ["s1", "s2", "s3", "s4"];
const DEVICES_PER_ACCOUNT = 2;
// Uploads stored but not answered before the kill may have pushed this many of the
// oldest answered ones out of the versions kept: at most one per device.
const KEPT_NEWEST = 20 - DEVICES_PER_ACCOUNT;

test("a killed site loses no answered upload", async () => {
  /** @type {Map<number, number>[]} per account: id answered 200 → the record's total */
  const acknowledged = NAMES.map(() => new Map());
  /** @type {(number | null)[]} the latest id each account's devices know of */
  const latest = NAMES.map(() => null);
  let next = 0;
  await killMidStream({
    names: NAMES,
    args: ["--saves-per-minute", "1000000"],
    clientsPerAccount: DEVICES_PER_ACCOUNT,
    send: async (site, token, account) => {
      const total = ++next;
      const answer = await site.request("/api/app/save", {
        method: "PUT",
        token,
        body: JSON.stringify({
          save: { total, at: total, owned: { ferme: total } },
          basedOn: latest[account],
          device: `appareil ${account}`,
        }),
      });
      if (answer.status === 200) {
        const { id } = answer.json();
        acknowledged[account].set(id, total);
        latest[account] = Math.max(latest[account] ?? 0, id);
      } else if (answer.status === 409) {
        // The other device stored first: carry on from its version.
        latest[account] = answer.json().latest.id;
      }
    },
    check: async (again, tokens) => {
      const answered = acknowledged.reduce((sum, ids) => sum + ids.size, 0);
      assert.ok(answered > 50, `only ${answered} uploads were answered before the kill`);
      for (const [account, name] of NAMES.entries()) {
        const ids = [...acknowledged[account].keys()].sort((a, b) => b - a);
        const token = tokens[account];
        const stored = (await again.request("/api/app/save", { token })).json();
        assert.ok(stored.id >= ids[0], `${name}: the latest answered upload is gone`);
        for (const id of ids.slice(0, KEPT_NEWEST)) {
          const version = await again.request(`/api/app/saves/${id}`, { token });
          assert.equal(version.status, 200, `${name}: upload ${id} was answered, then lost`);
          assert.equal(version.json().save.total, acknowledged[account].get(id), `${name}: ${id}`);
        }
      }
    },
  });
});

import { test } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "../game/state.js";
import { SESSION_EXPIRED } from "./api.js";
import { SAVE_PATH } from "./saves.js";
import { account } from "./session.js";
import {
  FRESH_MS,
  POST_EVERY_MS,
  SCORE_PATH,
  TOP_SIZE,
  lanceSynchro,
  litClassement,
  posteScore,
  quitteCompte,
  rafraichit,
} from "./sync.js";
import { onlineGame, siteReplies } from "./testing.js";

const signedIn = { jeton: "t1", compte: "zoe" };

test("the score is the whole lifetime total, with the last reset seen or 0", async (t) => {
  const big = Number.MAX_VALUE;
  /** @type {[string, Partial<typeof S>, string][]} name, record, body sent */
  const cases = [
    ["a new reset", { ever: 1000.5, total: 234.7, seenReset: 0 }, '{"total":1235,"seenReset":0}'],
    [
      "a reset seen",
      { ever: 1000.5, total: 234.7, seenReset: 1_765_000_000_000 },
      '{"total":1235,"seenReset":1765000000000}',
    ],
    ["a reset not a number", { ever: 1, total: 2, seenReset: NaN }, '{"total":3,"seenReset":0}'],
    ["an endless reset", { ever: 1, total: 2, seenReset: Infinity }, '{"total":3,"seenReset":0}'],
    [
      "totals that overflow together",
      { ever: big, total: big, seenReset: 0 },
      `{"total":${JSON.stringify(big)},"seenReset":0}`,
    ],
  ];
  for (const [name, record, body] of cases) {
    await t.test(name, async () => {
      onlineGame(signedIn);
      // Set after the load: a stored record could not hold these values.
      Object.assign(S, record);
      const sent = siteReplies({ status: 204 });
      await posteScore();
      assert.equal(sent[0].method, "POST");
      assert.equal(sent[0].body, body);
    });
  }
});

test("a reset moment in the answer is kept; no moment leaves the last one", async (t) => {
  /** @type {[string, import("./testing.js").Reply, number][]} */
  const cases = [
    ["a moment", { status: 200, body: '{"resetAt":1765432100000}' }, 1765432100000],
    ["no field", { status: 200, body: "{}" }, 42],
    ["0", { status: 200, body: '{"resetAt":0}' }, 42],
    ["null", { status: 200, body: '{"resetAt":null}' }, 42],
    ["empty", { status: 200, body: '{"resetAt":""}' }, 42],
    ["204", { status: 204 }, 42],
  ];
  for (const [name, reply, kept] of cases) {
    await t.test(name, async () => {
      onlineGame({ ...signedIn, record: { seenReset: 42 } });
      account.cltErr = "avant";
      siteReplies(reply);
      await posteScore();
      assert.equal(S.seenReset, kept);
      assert.equal(account.cltErr, "");
    });
  }
});

test("nothing is sent while signed out, and a failure is kept for the tab", async () => {
  onlineGame();
  const sent = siteReplies();
  await posteScore();
  await litClassement();
  assert.equal(sent.length, 0);

  onlineGame(signedIn);
  siteReplies({ status: 500, body: "panne" });
  await posteScore();
  assert.equal(account.cltErr, "HTTP 500 panne");
});

test("one leaderboard read at a time, and its end is timed even when it fails", async () => {
  const { fake, shown } = onlineGame(signedIn);
  play.view = "clt";
  account.clt = { top: [{ username: "avant", total: 1 }] };
  /** @type {(r: Response) => void} */
  let answer = () => {};
  const sent = siteReplies(new Promise((settle) => (answer = settle)));
  const first = litClassement();
  await litClassement();
  assert.equal(sent.length, 1);
  assert.equal(account.cltCharge, true);
  answer(new Response("panne", { status: 502 }));
  await first;
  assert.deepEqual(account.clt, { top: [{ username: "avant", total: 1 }] });
  assert.equal(account.cltErr, "HTTP 502 panne");
  assert.deepEqual([account.cltCharge, account.cltAt], [false, fake.clock.wall]);
  assert.equal(shown.of("build").length, 1);
  play.view = "up";
});

test("a leaderboard without a list of players reads as an empty one", async () => {
  onlineGame(signedIn);
  siteReplies({ status: 200, body: '{"top":"rien","rang":3}' });
  await litClassement();
  assert.deepEqual(account.clt, { top: [], rang: 3 });
});

test("a leaderboard of thousands of lines keeps only the site's hundred best", async () => {
  onlineGame(signedIn);
  const top = Array.from({ length: 10_000 }, (_, i) => ({ username: `j${i}`, total: 1e4 - i }));
  siteReplies({ status: 200, body: JSON.stringify({ top, rang: 1 }) });
  await litClassement();
  assert.deepEqual(account.clt?.top, top.slice(0, TOP_SIZE));
});

test("the tab reads again only when the last read is over 20 s old", async () => {
  const { fake } = onlineGame(signedIn);
  const sent = siteReplies({ status: 200, body: '{"top":[]}' });
  rafraichit();
  await new Promise((settle) => setImmediate(settle));
  assert.equal(sent.length, 1);
  fake.advance(FRESH_MS);
  rafraichit();
  assert.equal(sent.length, 1);
  fake.advance(1);
  rafraichit();
  assert.equal(sent.length, 2);
});

test("the score and the game go out every two minutes while someone is signed in", async () => {
  const { fake } = onlineGame();
  const sent = siteReplies();
  lanceSynchro();
  fake.advance(POST_EVERY_MS);
  assert.equal(sent.length, 0);
  Object.assign(account, signedIn);
  fake.advance(POST_EVERY_MS - 1);
  assert.equal(sent.length, 0);
  fake.advance(1);
  assert.deepEqual(
    sent.map((s) => `${s.method} ${new URL(s.address).pathname}`),
    [`POST ${SCORE_PATH}`, `PUT ${SAVE_PATH}`],
  );
  await new Promise((settle) => setImmediate(settle));
  fake.advance(POST_EVERY_MS);
  assert.equal(sent.filter((s) => s.method === "POST").length, 2);
});

test("signing out waits for the site's answer, whatever it is, then forgets the token", async (t) => {
  /** @type {[string, import("./testing.js").Reply][]} */
  const cases = [
    ["204", { status: 204 }],
    ["an error", { status: 500, body: "" }],
    ["401", { status: 401, body: "" }],
    ["no answer", new DOMException("signal timed out", "TimeoutError")],
  ];
  for (const [name, reply] of cases) {
    await t.test(name, async () => {
      const { storage } = onlineGame(signedIn);
      const sent = siteReplies(reply);
      const done = quitteCompte();
      assert.equal(account.jeton, signedIn.jeton, "still signed in while the site answers");
      await done;
      assert.equal(sent[0].method, "DELETE");
      assert.equal(sent[0].headers.Authorization, "Bearer t1");
      assert.deepEqual([account.jeton, storage.getItem("olvaneJeton")], ["", null]);
    });
  }
});

test("a 401 to the score post signs out and says why", async () => {
  onlineGame(signedIn);
  siteReplies({ status: 401, body: "" });
  await posteScore();
  assert.deepEqual([account.jeton, account.cltErr], ["", SESSION_EXPIRED]);
});

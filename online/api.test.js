import { test } from "node:test";
import assert from "node:assert/strict";
import { api, NO_ANSWER, SESSION_EXPIRED, UNREACHABLE } from "./api.js";
import { account } from "./session.js";
import { API_URL } from "./site.js";
import { onlineGame, siteReplies } from "./testing.js";

test("every request carries the JSON type, and the token only while one is held", async () => {
  onlineGame();
  let sent = siteReplies();
  await api("/api/app/clicker");
  assert.equal(sent[0].address, `${API_URL}/api/app/clicker`);
  assert.deepEqual(sent[0].headers, { "Content-Type": "application/json" });
  assert.ok(sent[0].signal instanceof AbortSignal, "the request can be aborted on time");

  onlineGame({ jeton: "abc", compte: "zoé" });
  sent = siteReplies();
  await api("/api/app/clicker", { method: "DELETE" });
  assert.equal(sent[0].method, "DELETE");
  assert.deepEqual(sent[0].headers, {
    "Content-Type": "application/json",
    Authorization: "Bearer abc",
  });
});

test("answers become a value, nothing, or the message the player reads", async (t) => {
  const long = "é".repeat(150);
  /** @type {[string, import("./testing.js").Reply, unknown][]} */
  const cases = [
    ["a JSON object", { status: 200, body: '{"top":[]}' }, { top: [] }],
    ["any 2xx", { status: 201, body: "[1]" }, [1]],
    ["204", { status: 204 }, undefined],
    ["an error status", { status: 429, body: "trop de requêtes" }, "HTTP 429 trop de requêtes"],
    ["an empty error body", { status: 503, body: "" }, "HTTP 503 "],
    ["a long error body, cut", { status: 500, body: long }, `HTTP 500 ${"é".repeat(140)}`],
    [
      "401 without a token",
      { status: 401, body: "Identifiant inconnu" },
      "HTTP 401 Identifiant inconnu",
    ],
    ["a body that is not JSON", { status: 200, body: "<html>" }, /JSON/],
    ["a transport failure in Chromium", new TypeError("Failed to fetch"), UNREACHABLE],
    ["a transport failure in WebKit", new TypeError("Load failed"), UNREACHABLE],
    ["the time limit", new DOMException("signal timed out", "TimeoutError"), NO_ANSWER],
  ];
  for (const [name, reply, expected] of cases) {
    await t.test(name, async () => {
      onlineGame();
      siteReplies(reply);
      const outcome = await api("/x").then(
        (value) => ({ value }),
        (error) => ({ message: error.message }),
      );
      if (typeof expected === "string") assert.deepEqual(outcome, { message: expected });
      else if (expected instanceof RegExp)
        assert.match(String(/** @type {any} */ (outcome).message), expected);
      else assert.deepEqual(outcome, { value: expected });
    });
  }
});

test("a 401 to a request made with the token signs out and keeps the last error", async () => {
  const { storage } = onlineGame({ jeton: "abc", compte: "zoé" });
  Object.assign(account, { clt: { top: [] }, cltAt: 5, cltErr: "avant" });
  storage.setItem("olvaneHorsLigne", "1");
  siteReplies({ status: 401, body: "" });
  await assert.rejects(api("/api/app/clicker"), { message: SESSION_EXPIRED });
  assert.deepEqual(
    { ...account },
    { jeton: "", compte: "", clt: null, cltErr: "avant", cltCharge: false, cltAt: 0 },
  );
  assert.equal(storage.getItem("olvaneJeton"), null);
  assert.equal(storage.getItem("olvaneCompte"), null);
  assert.equal(storage.getItem("olvaneHorsLigne"), "1");
});

test("a late 401 for a token already replaced leaves the new sign-in alone", async () => {
  onlineGame({ jeton: "old", compte: "zoé" });
  /** @type {(r: Response) => void} */
  let answer = () => {};
  siteReplies(new Promise((settle) => (answer = settle)));
  const pending = api("/api/app/clicker");
  Object.assign(account, { jeton: "new", compte: "zoé" });
  answer(new Response("", { status: 401 }));
  await assert.rejects(pending, { message: SESSION_EXPIRED });
  assert.equal(account.jeton, "new");
});

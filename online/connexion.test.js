import { test } from "node:test";
import assert from "node:assert/strict";
import { S } from "../game/state.js";
import { NO_ANSWER, UNREACHABLE } from "./api.js";
import { connexion, ecart, NO_TOKEN } from "./connexion.js";
import { erreurConnexion, WRONG_CREDENTIALS } from "./form.js";
import { account } from "./session.js";
import { SITE_NAME } from "./site.js";
import { onlineGame, siteReplies } from "./testing.js";

test("the credit is the site's whole lifetime total above the game's", async (t) => {
  /** @type {[unknown, number, number, number][]} site total, S.ever, S.total, credit */
  const cases = [
    [1234.9, 0, 1000.2, 234],
    [2000, 1000.5, 500.7, 499],
    [1000.9, 0, 1000.2, 0],
    [10, 0, 5000, 0],
    ["5000", 0, 0, 0],
    [undefined, 0, 0, 0],
    [null, 0, 0, 0],
    [Infinity, 0, 0, 0],
  ];
  for (const [site, ever, total, credit] of cases) {
    await t.test(`${String(site)} against ${ever} + ${total}`, () => {
      onlineGame({ record: { ever, total } });
      assert.equal(ecart(site), credit);
    });
  }
});

test("a sign-in keeps the token and the name, credits the bank and this life, and saves", async () => {
  const { storage, shown } = onlineGame({ record: { olvane: 50, total: 1000.2, ever: 0 } });
  const sent = siteReplies({
    status: 200,
    body: '{"token":"t1","username":"Zoé","total":1234.9,"extra":true}',
  });
  await connexion("zoe@example.org", " mot de passe ");
  assert.deepEqual(JSON.parse(String(sent[0].body)), {
    username: "zoe@example.org",
    password: " mot de passe ",
  });
  assert.equal(sent[0].method, "POST");
  assert.deepEqual([account.jeton, account.compte], ["t1", "Zoé"]);
  assert.deepEqual(
    [storage.getItem("olvaneJeton"), storage.getItem("olvaneCompte")],
    ["t1", "Zoé"],
  );
  assert.deepEqual([S.olvane, S.total, S.ever], [284, 1234.2, 0]);
  assert.deepEqual(shown.of("toast"), [["COMPTE RETROUVÉ", `+234 d'olvane venue de ${SITE_NAME}`]]);
  assert.equal(JSON.parse(String(storage.getItem("olvaneSave"))).olvane, 284);
});

test("a site behind the game credits nothing, shows nothing, and still saves", async () => {
  const { storage, shown } = onlineGame({ record: { olvane: 7, total: 5000 } });
  siteReplies({ status: 200, body: '{"token":"t1","username":"zoe","total":10}' });
  await connexion("zoe", "x");
  assert.deepEqual([S.olvane, S.total], [7, 5000]);
  assert.deepEqual(shown.of("toast"), []);
  assert.equal(JSON.parse(String(storage.getItem("olvaneSave"))).total, 5000);
});

test("a failed sign-in changes nothing and tells why", async (t) => {
  /** @type {[string, import("./testing.js").Reply, string][]} */
  const cases = [
    ["wrong credentials", { status: 401, body: "" }, "HTTP 401 "],
    ["an answer without a token", { status: 200, body: '{"username":"zoe","total":9}' }, NO_TOKEN],
    ["site down", new TypeError("Failed to fetch"), UNREACHABLE],
  ];
  for (const [name, reply, message] of cases) {
    await t.test(name, async () => {
      const { storage } = onlineGame({ record: { olvane: 7 } });
      siteReplies(reply);
      await assert.rejects(connexion("zoe", "x"), { message });
      assert.equal(account.jeton, "");
      assert.equal(storage.getItem("olvaneJeton"), null);
      assert.equal(storage.getItem("olvaneSave"), '{"olvane":7}', "the record is not saved");
    });
  }
});

test("the form names wrong credentials and shows any other failure as it is", () => {
  assert.equal(erreurConnexion("HTTP 401 "), WRONG_CREDENTIALS);
  assert.equal(erreurConnexion("HTTP 403 Identifiant bloqué"), WRONG_CREDENTIALS);
  assert.equal(erreurConnexion("HTTP 500 panne"), "HTTP 500 panne");
  assert.equal(erreurConnexion(NO_ANSWER), NO_ANSWER);
});

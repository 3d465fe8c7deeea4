import { test } from "node:test";
import assert from "node:assert/strict";
import { rangPhrase } from "./view.js";

test("the player's place is told only when the site gives one", () => {
  /** @type {[unknown, string][]} */
  const cases = [
    [3, " Tu es 3e."],
    [100, " Tu es 100e."],
    [0, ""],
    [null, ""],
    [undefined, ""],
  ];
  for (const [rang, phrase] of cases) assert.equal(rangPhrase(rang), phrase, String(rang));
});

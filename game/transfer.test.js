import { test } from "node:test";
import assert from "node:assert/strict";
import { decode, encode } from "./base62.js";
import { ALTERED, CUT_OFF, NEWER, NOT_A_SAVE, exportText, importText } from "./transfer.js";
import { everythingOwned } from "./testing.js";

test("bytes come back from letters and digits, for every length of a last block", () => {
  for (let length = 0; length <= 24; length++) {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 97 + length * 31) % 256);
    const text = encode(bytes);
    assert.match(text, /^[0-9A-Za-z]*$/);
    assert.deepEqual(decode(text), bytes, `${length} bytes`);
  }
  assert.deepEqual(decode(encode(new Uint8Array(8).fill(255))), new Uint8Array(8).fill(255));
  for (const bad of ["zzzzzzzzzzz", "A", "AB-", "ABCD"]) assert.equal(decode(bad), null, bad);
});

test("a late-game record exports under 2 KB, in one word, and imports whole", async () => {
  const record = everythingOwned();
  const text = await exportText(JSON.stringify(record));
  assert.ok(text.length <= 2048, `${text.length} characters`);
  assert.match(text, /^OLVANE1_\w+_\w+_FIN$/, "letters, digits and underscores only");
  assert.deepEqual(await importText(text), { record });
  const wrapped = `  ${text.slice(0, 60)}\n${text.slice(60, 200)}\r\n ${text.slice(200)}\n`;
  assert.deepEqual(await importText(wrapped), { record }, "line breaks of a mail are ignored");
});

test("a pasted text that is not a whole save of this game is refused, saying why", async (t) => {
  const text = await exportText(JSON.stringify(everythingOwned()));
  const payloadAt = "OLVANE1_".length + 40;
  const flipped = text[payloadAt] === "a" ? "b" : "a";
  const checksum = text.split("_")[2];
  /** @type {[string, string, string][]} */
  const cases = [
    ["empty", "", NOT_A_SAVE],
    ["some other text", "Bonjour, voici ma partie", NOT_A_SAVE],
    ["a JSON record pasted raw", JSON.stringify(everythingOwned()), NOT_A_SAVE],
    ["cut in the middle", text.slice(0, text.length / 2), CUT_OFF],
    ["cut in the end marker", text.slice(0, -2), CUT_OFF],
    ["one letter changed", text.slice(0, payloadAt) + flipped + text.slice(payloadAt + 1), ALTERED],
    ["another checksum", text.replace(checksum, "AAAAAA"), ALTERED],
    ["a stray character", text.replace("_FIN", "!_FIN"), ALTERED],
    ["a part too many", text.replace("_FIN", "_x_FIN"), ALTERED],
    ["a newer format", text.replace(/^OLVANE1/, "OLVANE2"), NEWER],
  ];
  for (const [name, pasted, refused] of cases) {
    await t.test(name, async () => assert.deepEqual(await importText(pasted), { refused }));
  }
  const notAnObject = await exportText("[1,2,3]");
  assert.deepEqual(await importText(notAnObject), { refused: NOT_A_SAVE });
});

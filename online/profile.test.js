import { test } from "node:test";
import assert from "node:assert/strict";
import { useHostBridge } from "../game/testing.js";
import { adresseAvatar, adresseProfil, ouvreProfil } from "./profile.js";
import { API_URL } from "./site.js";

test("a profile address keeps the name in one path segment", () => {
  /** @type {[string, string][]} */
  const cases = [
    ["zoe", "/zoe"],
    ["Zoé Martin", "/Zo%C3%A9%20Martin"],
    ["a/b", "/a%2Fb"],
    ["..", "/.."],
    ["x?y#z&w", "/x%3Fy%23z%26w"],
    ["it's (ok)!~*_-.", "/it's%20(ok)!~*_-."],
  ];
  for (const [name, path] of cases) assert.equal(adresseProfil(name), API_URL + path, name);
});

test("an avatar is an absolute address, a path on the site, or none", () => {
  /** @type {[unknown, string][]} */
  const cases = [
    ["https://cdn.example/a.png", "https://cdn.example/a.png"],
    ["http://cdn.example/a.png", "http://cdn.example/a.png"],
    ["/api/files/a.png", `${API_URL}/api/files/a.png`],
    ["HTTPS://cdn.example/a.png", `${API_URL}HTTPS://cdn.example/a.png`],
    ["", ""],
    [undefined, ""],
    [42, ""],
  ];
  for (const [given, address] of cases) assert.equal(adresseAvatar(given), address, String(given));
});

test("a profile opens through the desktop program's browser opener", () => {
  const calls = useHostBridge();
  ouvreProfil("Zoé/2");
  assert.deepEqual(calls, [["opener.openUrl", `${API_URL}/Zo%C3%A9%2F2`]]);
});

import { test } from "node:test";
import assert from "node:assert/strict";
import { deviceName } from "./device.js";

test("a save names the program or the browser, and the system", () => {
  /** @type {[string, boolean, string][]} */
  const cases = [
    [
      "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)",
      true,
      "Olvane · Linux",
    ],
    [
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/131.0 Safari/537.36 Edg/131.0",
      false,
      "Edge · Windows",
    ],
    [
      "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
      false,
      "Chrome · Linux",
    ],
    [
      "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/131.0 Mobile Safari/537.36",
      false,
      "Chrome · Android",
    ],
    [
      "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 Version/17.5 Mobile/15E148 Safari/604.1",
      false,
      "Safari · iOS",
    ],
    [
      "Mozilla/5.0 (Macintosh; Intel Mac OS X 14.5; rv:128.0) Gecko/20100101 Firefox/128.0",
      false,
      "Firefox · macOS",
    ],
    ["", false, "navigateur · système inconnu"],
  ];
  for (const [agent, inProgram, name] of cases)
    assert.equal(deviceName(agent, inProgram), name, agent);
});

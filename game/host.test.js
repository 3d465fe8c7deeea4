import { test } from "node:test";
import assert from "node:assert/strict";
import { host, hostOver } from "./host.js";
import { fakeBridge, useHostBridge } from "./testing.js";

test("the door says whether a host and a window handle are there", () => {
  const throwing = {
    get window() {
      throw new Error("gone");
    },
  };
  /** @type {[string, unknown, boolean, boolean][]} */
  const cases = [
    ["plain browser", undefined, false, false],
    ["null bridge", null, false, false],
    ["bridge without a window", { opener: {} }, true, false],
    ["window without a label", { window: { minimize() {} } }, true, false],
    ["window with an empty label", { window: { label: "" } }, true, false],
    ["window whose handle throws", throwing, true, false],
    ["the program's bridge", fakeBridge().bridge, true, true],
  ];
  for (const [name, bridge, present, hasWindow] of cases) {
    const door = hostOver(bridge);
    assert.deepEqual([door.present, door.hasWindow], [present, hasWindow], name);
  }
});

test("every bridge failure settles as an outcome with its text, never a throw", async () => {
  const minimizeWith = (/** @type {() => unknown} */ minimize) =>
    hostOver({ window: { label: "main", minimize } }).minimize();
  /** @type {[string, Promise<unknown>, unknown][]} */
  const cases = [
    ["answered", minimizeWith(() => Promise.resolve(null)), { ok: true, value: null }],
    ["not a promise", minimizeWith(() => 7), { ok: true, value: 7 }],
    [
      "refused with a text",
      minimizeWith(() => Promise.reject("window.minimize not allowed on window main")),
      { ok: false, error: "window.minimize not allowed on window main" },
    ],
    [
      "rejected with an error",
      minimizeWith(() => Promise.reject(new Error("window gone"))),
      { ok: false, error: "window gone" },
    ],
    [
      "thrown at once",
      minimizeWith(() => {
        throw new TypeError("boom");
      }),
      { ok: false, error: "boom" },
    ],
    [
      "rejected with nothing",
      minimizeWith(() => Promise.reject()),
      { ok: false, error: "undefined" },
    ],
    [
      "operation missing",
      hostOver({ window: { label: "main" } }).minimize(),
      { ok: false, error: "window.minimize not available" },
    ],
    [
      "no window handle",
      hostOver({ window: {} }).toggleMaximize(),
      { ok: false, error: "no window handle" },
    ],
    [
      "no process facility",
      hostOver({ window: { label: "main" } }).relaunch(),
      { ok: false, error: "process.relaunch not available" },
    ],
    ["plain browser", hostOver(undefined).closeWindow(), { ok: false, error: "no window handle" }],
  ];
  for (const [name, outcome, expected] of cases) assert.deepEqual(await outcome, expected, name);
});

test("window operations reach the program's bridge with the page's own handle", async () => {
  const { bridge, calls } = fakeBridge({ refuse: ["window.close"] });
  const door = hostOver(bridge);
  assert.deepEqual(await door.minimize(), { ok: true, value: null });
  assert.deepEqual(await door.toggleMaximize(), { ok: true, value: null });
  assert.deepEqual(await door.closeWindow(), { ok: false, error: "window.close not allowed" });
  assert.deepEqual(await door.relaunch(), { ok: true, value: null });
  assert.deepEqual(
    calls.map((c) => c[0]),
    ["window.minimize", "window.toggleMaximize", "window.close", "process.relaunch"],
  );
});

test("an address goes to the desktop's browser, or to a new tab without opener", async (t) => {
  /** @type {unknown[][]} */
  const tabs = [];
  const open = (/** @type {unknown[]} */ ...args) => void tabs.push(args);
  Object.assign(globalThis, { open });
  t.after(() => Reflect.deleteProperty(globalThis, "open"));
  /** @type {unknown[]} */
  const unhandled = [];
  const record = (/** @type {unknown} */ reason) => void unhandled.push(reason);
  process.on("unhandledRejection", record);
  t.after(() => void process.off("unhandledRejection", record));

  const profile = "https://olvane.example/joueur%20un";
  const refused = fakeBridge({ refuse: ["opener.openUrl"] });
  assert.equal(hostOver(refused.bridge).openAddress(profile), true);
  assert.deepEqual(refused.calls, [["opener.openUrl", profile]]);
  assert.deepEqual(tabs, [], "a late refusal is not followed by a tab");

  const throwsAtOnce = {
    opener: {
      openUrl() {
        throw new Error("no");
      },
    },
  };
  assert.equal(hostOver(throwsAtOnce).openAddress(profile), false);
  assert.equal(hostOver(undefined).openAddress(profile), false);
  assert.deepEqual(tabs, [
    [profile, "_blank", "noopener"],
    [profile, "_blank", "noopener"],
  ]);
  await new Promise((resolve) => setTimeout(resolve, 10));
  assert.deepEqual(unhandled, []);
});

test("the stand-in puts the whole game inside a desktop program or a plain browser", async (t) => {
  t.after(() => useHostBridge(null));
  const calls = useHostBridge({ refuse: ["window.toggleMaximize"] });
  assert.deepEqual([host.present, host.hasWindow], [true, true]);
  assert.deepEqual(await host.toggleMaximize(), {
    ok: false,
    error: "window.toggleMaximize not allowed",
  });
  assert.deepEqual(calls, [["window.toggleMaximize"]]);

  useHostBridge(null);
  assert.deepEqual([host.present, host.hasWindow], [false, false]);
  assert.deepEqual(await host.minimize(), { ok: false, error: "no window handle" });
});

// Shared by the rules' tests: an in-memory Web Storage and a fresh game.
import { useStorage } from "./store.js";
import { loadState } from "./save.js";
import { screen } from "./present.js";
import { usePlatform } from "./platform.js";
import { hostOver, useHost } from "./host.js";
import { startGame } from "./startup.js";
import { S } from "./state.js";
import { BOOSTS, FOES, SKINS, UP } from "./tables.js";
import { TROPHIES } from "./trophies.js";

/** A Web Storage stand-in over a Map; `failing` makes every access throw. */
export function memoryStorage({ failing = false } = {}) {
  const items = new Map();
  const guard = () => {
    if (failing) throw new DOMException("denied", "SecurityError");
  };
  return {
    items,
    /** @param {string} key */
    getItem(key) {
      guard();
      return items.has(key) ? items.get(key) : null;
    },
    /** @param {string} key @param {string} value */
    setItem(key, value) {
      guard();
      items.set(key, String(value));
    },
    /** @param {string} key */
    removeItem(key) {
      guard();
      items.delete(key);
    },
  };
}

/**
 * Starts a new game on empty storage, or on the record given, and returns the storage.
 * @param {object | string} [record] stored JSON object, or raw stored text
 * @param {number} [now] wall clock of the load
 */
export function freshGame(record, now = 1_700_000_000_000) {
  const storage = memoryStorage();
  if (record !== undefined)
    storage.setItem("olvaneSave", typeof record === "string" ? record : JSON.stringify(record));
  useStorage(storage);
  loadState(now);
  return storage;
}

/** @typedef {import("./present.js").Screen} Screen */

/**
 * Replaces every call of `screen` with a recorder; `viewport` and `cardRect` keep
 * answering (the reference window unless given). Returns the calls in order.
 * @param {Partial<Screen>} [answers]
 */
export function recordScreen(answers = {}) {
  /** @type {[string, ...unknown[]][]} */
  const calls = [];
  for (const name of /** @type {(keyof Screen)[]} */ (Object.keys(screen))) {
    if (name === "viewport" || name === "cardRect") continue;
    Object.assign(screen, {
      [name]: (/** @type {unknown[]} */ ...args) => calls.push([name, ...args]),
    });
  }
  screen.viewport = answers.viewport ?? (() => ({ width: 1360, height: 860 }));
  screen.cardRect = answers.cardRect ?? (() => ({ left: 150, top: 420, width: 260, height: 260 }));
  return {
    calls,
    /** The arguments of every call of one name. @param {keyof Screen} name */
    of: (name) => calls.filter((c) => c[0] === name).map((c) => c.slice(1)),
    clear: () => void calls.splice(0),
  };
}

/**
 * A platform under the test's control: both clocks advance together, `later`
 * timers fire as time passes, frames are collected rather than run, and random
 * draws come from the given list (then 0.5).
 * @param {{ wall?: number, frame?: number, hash?: string }} [start]
 */
export function fakePlatform({ wall = 1_700_000_000_000, frame = 10_000, hash = "" } = {}) {
  const clock = { wall, frame };
  /** @type {number[]} */
  const draws = [];
  /** @type {{ at: number, callback: () => void }[]} */
  let timers = [];
  /** @type {((now: number) => void) | null} */
  let pending = null;
  /** @type {string[]} */
  const questions = [];
  const control = {
    clock,
    questions,
    answer: true,
    /** @param {...number} values the next random draws */
    draws: (...values) => void draws.push(...values),
    /** Moves both clocks and runs the timers that fall due. @param {number} ms */
    advance(ms) {
      clock.wall += ms;
      clock.frame += ms;
      const due = timers.filter((t) => t.at <= clock.frame);
      timers = timers.filter((t) => t.at > clock.frame);
      for (const t of due) t.callback();
    },
    /** Runs the requested frame at the current frame clock. */
    runFrame() {
      const next = pending;
      pending = null;
      next?.(clock.frame);
    },
    /** Advances by ms, then runs the requested frame. @param {number} ms */
    step(ms) {
      control.advance(ms);
      control.runFrame();
    },
    get framePending() {
      return pending !== null;
    },
  };
  usePlatform({
    wall: () => clock.wall,
    frame: () => clock.frame,
    random: () => draws.shift() ?? 0.5,
    later: (callback, ms) => void timers.push({ at: clock.frame + ms, callback }),
    nextFrame: (callback) => void (pending = callback),
    confirm: (question) => (questions.push(question), control.answer),
    reload: () => {},
    hash,
    watchVisibility: () => {},
  });
  return control;
}

/**
 * Starts a whole game as the page does, on a controlled platform and a recording
 * screen: empty storage, or the stored record given.
 * @param {object} [record]
 * @param {{ wall?: number, frame?: number, hash?: string }} [start]
 */
export function beginGame(record, start = {}) {
  const fake = fakePlatform(start);
  const storage = freshGame(record, fake.clock.wall);
  const shown = recordScreen();
  startGame();
  return { fake, shown, storage };
}

/**
 * A table's row by id; a test that names a row that does not exist fails at once.
 * @template {{ id: string }} T
 * @param {readonly T[]} table
 * @param {string} id
 * @returns {T}
 */
export function row(table, id) {
  const found = table.find((r) => r.id === id);
  if (!found) throw new Error(`no row "${id}"`);
  return found;
}

/**
 * A stand-in for the bridge the desktop program injects, shaped like it: every
 * operation records its call and resolves, except those named in `refuse`, which
 * reject with the host's refusal text. Plug it in with `useHostBridge`.
 * @param {{ label?: string, refuse?: string[] }} [options]
 */
export function fakeBridge({ label = "main", refuse = [] } = {}) {
  /** @type {[string, ...unknown[]][]} */
  const calls = [];
  /** @param {string} name */
  const operation =
    (name) =>
    (/** @type {unknown[]} */ ...args) => {
      calls.push([name, ...args]);
      return refuse.includes(name) ? Promise.reject(`${name} not allowed`) : Promise.resolve(null);
    };
  const bridge = {
    window: {
      label,
      minimize: operation("window.minimize"),
      toggleMaximize: operation("window.toggleMaximize"),
      close: operation("window.close"),
    },
    opener: { openUrl: operation("opener.openUrl") },
    process: { relaunch: operation("process.relaunch") },
  };
  return { bridge, calls };
}

/**
 * Puts the game inside a stand-in desktop program (or, with no bridge, in a plain
 * browser) and returns the bridge's record of calls.
 * @param {Parameters<typeof fakeBridge>[0] | null} [options] null for no host
 */
export function useHostBridge(options = {}) {
  if (options === null) {
    useHost(hostOver(undefined));
    return [];
  }
  const { bridge, calls } = fakeBridge(options);
  useHost(hostOver(bridge));
  return calls;
}

/**
 * A late-game record: every building in thousands with sugar levels, every boost,
 * appearance, trophy and opponent, and amounts near the top of the scale.
 */
export function everythingOwned() {
  return {
    ...JSON.parse(JSON.stringify(S)),
    olvane: 4.2e61,
    total: 9.87e62,
    ever: 1.234e64,
    clicks: 987_654,
    rep: 5.6e12,
    lives: 41,
    wins: 777,
    tuto: true,
    owned: Object.fromEntries(UP.map((u, i) => [u.id, 4000 + 37 * i])),
    niveaux: Object.fromEntries(UP.map((u) => [u.id, 120])),
    boosts: Object.fromEntries(BOOSTS.map((b) => [b.id, true])),
    skins: Object.fromEntries(SKINS.map((k) => [k.id, true])),
    skin: SKINS.at(-1)?.id ?? "base",
    won: TROPHIES.map(() => true),
    battus: Object.fromEntries(FOES.map((f) => [f.id, true])),
    at: 1_765_700_000_000,
  };
}

// What the desktop benchmarks share: the game under way they start, and what they
// read of running processes in /proc.
import { readFileSync, readdirSync } from "node:fs";

/** The lifetime total of the game under way: a minute in, three kinds of building. */
export const UNDER_WAY_TOTAL = 20000;

/** A script for the page that stores the game under way before the game reads it. */
export const underWay = `localStorage.setItem("olvaneSave", JSON.stringify({
  olvane: 5000, total: ${UNDER_WAY_TOTAL}, ever: ${UNDER_WAY_TOTAL}, tuto: true, at: Date.now(),
  owned: { regard: 20, casque: 10, ralenti: 3 },
}));`;

/** @param {number} ms */
export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/**
 * The fields of a process's stat line after its command name (state first), or
 * null when it is gone.
 * @param {number | string} pid
 */
export function statFields(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  } catch {
    return null;
  }
}

/** The running processes' children, by parent. */
function childrenByParent() {
  /** @type {Map<number, number[]>} */
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const fields = statFields(name);
    if (!fields) continue;
    const ppid = Number(fields[1]);
    children.set(ppid, [...(children.get(ppid) ?? []), Number(name)]);
  }
  return children;
}

/**
 * Every process below `root`, root included.
 * @param {number} root
 */
export function tree(root) {
  const children = childrenByParent();
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

/**
 * The children of `root` whose command name starts with `name`.
 * @param {number} root
 * @param {string} name
 */
export function childrenNamed(root, name) {
  return (childrenByParent().get(root) ?? []).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, "utf8").startsWith(name);
    } catch {
      return false;
    }
  });
}

/**
 * Resident and proportional memory of one process, and its anonymous part, MiB.
 * Throws when the process is gone or not ours to read.
 * @param {number} pid
 */
export function memoryOf(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (/** @type {string} */ name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0) / 1024;
  return { rss: field("Rss"), pss: field("Pss"), anonymous: field("Anonymous") };
}

// Shared by the rules' tests: an in-memory Web Storage and a fresh game.
import { useStorage } from "./store.js";
import { loadState } from "./save.js";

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

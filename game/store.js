// The one door to local storage. Storage may be missing, refuse or be full (a page
// opened from a file, a private window): every failure is caught here, and said
// apart from a key that holds nothing where the caller needs to know.

/** @typedef {Pick<Storage, "getItem" | "setItem" | "removeItem">} StorageLike */

/** @type {StorageLike | null} */
let backing = null;

/**
 * Points `store` at another storage, for tests and the simulator; null goes back to
 * the page's local storage.
 * @param {StorageLike | null} storage
 */
export function useStorage(storage) {
  backing = storage;
}

/** @returns {StorageLike} */
const storage = () => backing ?? globalThis.localStorage;

/** What a read gives when the storage failed, as against a key that holds nothing. */
export const FAILED = Symbol("storage failed");

/**
 * Reads a key: its text, null when absent, or `FAILED`.
 * @param {string} key
 * @returns {string | null | typeof FAILED}
 */
export function read(key) {
  try {
    return storage().getItem(key);
  } catch {
    return FAILED;
  }
}

/**
 * Writes a key and says how it went: "full" when the storage refused for want of
 * space, "failed" for any other refusal.
 * @param {string} key
 * @param {string} text
 * @returns {"ok" | "full" | "failed"}
 */
export function write(key, text) {
  try {
    storage().setItem(key, text);
    return "ok";
  } catch (failure) {
    return isQuota(failure) ? "full" : "failed";
  }
}

/** Engines name a full storage differently. @param {unknown} failure */
const isQuota = (failure) =>
  failure instanceof DOMException &&
  (failure.name === "QuotaExceededError" || failure.name === "NS_ERROR_DOM_QUOTA_REACHED");

/**
 * `store(key)` reads (undefined when absent or failing), `store(key, null)` removes,
 * `store(key, text)` writes. Never throws.
 * @param {string} key
 * @param {string | null} [value]
 * @returns {string | undefined}
 */
export function store(key, value) {
  if (value === undefined) {
    const text = read(key);
    return typeof text === "string" ? text : undefined;
  }
  try {
    if (value === null) storage().removeItem(key);
    else storage().setItem(key, value);
  } catch {
    // Storage unavailable or full: the game goes on with its in-memory state.
  }
  return undefined;
}

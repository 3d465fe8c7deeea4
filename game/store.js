// The one door to local storage. Storage may be missing, refuse or be full (a page
// opened from a file, a private window): every failure is swallowed here.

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

/**
 * `store(key)` reads (undefined when absent or failing), `store(key, null)` removes,
 * `store(key, text)` writes. Never throws.
 * @param {string} key
 * @param {string | null} [value]
 * @returns {string | undefined}
 */
export function store(key, value) {
  try {
    if (value === undefined) return storage().getItem(key) ?? undefined;
    if (value === null) storage().removeItem(key);
    else storage().setItem(key, value);
  } catch {
    // Storage unavailable or full: the game goes on with its in-memory state.
  }
  return undefined;
}

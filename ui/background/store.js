// The player's videos, one per rank, kept whole in the web view's indexed database.
// Every access opens its own connection and transaction; any failure gives null.

const NAME = "olvaneFonds";
const VERSION = 1;
const STORE = "clips";

/**
 * Opens the database, creating its store the first time.
 * @returns {Promise<IDBDatabase>}
 */
export function bdd() {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(NAME, VERSION);
    open.onupgradeneeded = () => {
      if (!open.result.objectStoreNames.contains(STORE)) open.result.createObjectStore(STORE);
    };
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
    open.onblocked = () => reject(new Error("database blocked"));
  });
}

/**
 * One access to rank i's video: without `blob` it reads it (undefined when there is
 * none), with null it removes it, with a file it keeps it.
 * @param {number} i rank index
 * @param {Blob | null} [blob]
 * @returns {Promise<Blob | undefined | null>} null on any failure
 */
export async function clip(i, blob) {
  try {
    const db = await bdd();
    try {
      return await new Promise((resolve, reject) => {
        const tx = db.transaction(STORE, blob === undefined ? "readonly" : "readwrite");
        const store = tx.objectStore(STORE);
        const request =
          blob === undefined ? store.get(i) : blob === null ? store.delete(i) : store.put(blob, i);
        tx.oncomplete = () => resolve(blob === undefined ? request.result : undefined);
        tx.onerror = () => reject(tx.error);
        tx.onabort = () => reject(tx.error);
      });
    } finally {
      db.close();
    }
  } catch {
    return null;
  }
}

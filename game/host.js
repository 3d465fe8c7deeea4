// The one door to the desktop program. Inside it, the program injects
// `window.hostBridge` before the page runs; in a plain browser there is none, and
// every operation here quietly does nothing. Callers never see a thrown error or a
// rejected promise: each operation ends in an `Outcome`, and the page never waits
// on the host to go on playing. Tests and the simulator swap in their own with
// `useHost`.

/**
 * What an operation came to. A failure carries the host's text (a refused call, a
 * window that no longer exists) or says what was missing; the page never shows it.
 * @typedef {{ ok: true, value: unknown } | { ok: false, error: string }} Outcome
 */

/**
 * @typedef {object} Host
 * @property {boolean} present the page runs inside the desktop program
 * @property {boolean} hasWindow the page holds its own window's handle; without it
 *   the window buttons stay hidden and the window operations do nothing
 * @property {() => Promise<Outcome>} minimize
 * @property {() => Promise<Outcome>} toggleMaximize restores a maximized window,
 *   maximizes any other
 * @property {() => Promise<Outcome>} closeWindow closes the window and so ends the
 *   program; the caller writes the record first
 * @property {(address: string) => boolean} openAddress opens an address in the
 *   desktop's default browser without waiting for it, or, with no host or a call
 *   that fails at once, in a new browser tab that has no link back to the game;
 *   true when the host took it
 * @property {() => Promise<Outcome>} relaunch ends the program and starts it again
 *   with the same arguments
 * @property {boolean} updates the program offers its updater (none in a browser)
 * @property {() => Promise<Outcome>} checkUpdate asks for a newer release; the value
 *   is null when the game is up to date, otherwise an `UpdateDescriptor`
 * @property {(update: UpdateDescriptor, onEvent: (event: UpdateEvent) => void) =>
 *   Promise<Outcome>} downloadAndInstall downloads the release found, verifies its
 *   signature and installs it, reporting the download through `onEvent`
 */

/**
 * A newer release, as the desktop program describes it.
 * @typedef {object} UpdateDescriptor
 * @property {string} version
 * @property {string} currentVersion
 * @property {string | null} date publication date, RFC 3339
 * @property {string | null} body release notes
 * @property {unknown} rawJson the whole manifest
 * @property {number} rid the program's handle on the release found
 * @property {boolean} systemInstallation the program belongs to the system's packages:
 *   the package manager updates it, never the game itself
 */

/**
 * One step of a download, in the order the program sends them.
 * @typedef {{ event: "Started", data: { contentLength: number | null } }
 *   | { event: "Progress", data: { chunkLength: number } }
 *   | { event: "Finished" }} UpdateEvent
 */

/**
 * The text of any failure, whatever shape the bridge gave it.
 * @param {unknown} failure
 */
export function failureText(failure) {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  try {
    return String(failure);
  } catch {
    return "unknown failure";
  }
}

/**
 * Reads `path` off the bridge, tolerating a bridge that is missing, partial or
 * throws from a getter.
 * @param {unknown} bridge
 * @param {string[]} path
 * @returns {unknown}
 */
function reach(bridge, path) {
  try {
    let node = bridge;
    for (const key of path) {
      if (node === null || (typeof node !== "object" && typeof node !== "function"))
        return undefined;
      node = /** @type {Record<string, unknown>} */ (node)[key];
    }
    return node;
  } catch {
    return undefined;
  }
}

/**
 * Calls one bridge operation and settles as an outcome: a missing operation, a throw
 * and a rejection all become `{ ok: false }` with their text.
 * @param {unknown} bridge
 * @param {string} name as the host names it, e.g. "window.minimize"
 * @param {unknown[]} [args]
 * @returns {Promise<Outcome>}
 */
export async function invoke(bridge, name, args = []) {
  const path = name.split(".");
  const facility = reach(bridge, path.slice(0, -1));
  const operation = reach(facility, path.slice(-1));
  if (typeof operation !== "function") return { ok: false, error: `${name} not available` };
  try {
    return { ok: true, value: await operation.apply(facility, args) };
  } catch (failure) {
    return { ok: false, error: failureText(failure) };
  }
}

/**
 * Gives an address to the host's opener; false when there is none or it throws at
 * once. Nobody waits for the answer, so a late refusal is only swallowed.
 * @param {unknown} bridge
 * @param {string} address
 */
function handOver(bridge, address) {
  const opener = reach(bridge, ["opener"]);
  const openUrl = reach(opener, ["openUrl"]);
  if (typeof openUrl !== "function") return false;
  try {
    Promise.resolve(openUrl.call(opener, address)).catch(() => {});
    return true;
  } catch {
    return false;
  }
}

/** @type {Outcome} */
const NO_WINDOW = { ok: false, error: "no window handle" };

/**
 * The door over a bridge as the program injects it, or over nothing.
 * @param {unknown} bridge `window.hostBridge`, undefined in a plain browser
 * @returns {Host}
 */
export function hostOver(bridge) {
  const present = bridge !== null && typeof bridge === "object";
  const label = reach(bridge, ["window", "label"]);
  const hasWindow = present && typeof label === "string" && label !== "";
  /** @param {"minimize" | "toggleMaximize" | "close"} op */
  const onWindow = (op) => () =>
    hasWindow ? invoke(bridge, `window.${op}`) : Promise.resolve(NO_WINDOW);
  return {
    present,
    hasWindow,
    minimize: onWindow("minimize"),
    toggleMaximize: onWindow("toggleMaximize"),
    closeWindow: onWindow("close"),
    openAddress(address) {
      if (handOver(bridge, address)) return true;
      globalThis.open?.(address, "_blank", "noopener");
      return false;
    },
    relaunch: () => invoke(bridge, "process.relaunch"),
    updates: present && reach(bridge, ["updater"]) !== undefined,
    checkUpdate: () => invoke(bridge, "updater.check"),
    downloadAndInstall: (update, onEvent) =>
      invoke(bridge, "updater.downloadAndInstall", [update, onEvent]),
  };
}

/** @type {Host} */
export const host = hostOver(/** @type {{ hostBridge?: unknown }} */ (globalThis).hostBridge);

/**
 * Points the door at another host: a stand-in for tests and the simulator, or
 * `hostOver(undefined)` for none.
 * @param {Partial<Host>} standIn
 */
export function useHost(standIn) {
  Object.assign(host, standIn);
}

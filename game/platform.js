// What the rules take from the page's host: clocks, randomness, timers, the yes/no
// dialog and reload. The page uses the browser's; tests and the simulator swap in
// their own with `usePlatform`.

/**
 * @typedef {object} Platform
 * @property {() => number} wall wall clock, ms since the Unix epoch
 * @property {() => number} frame monotonic frame clock, ms
 * @property {() => number} random uniform in [0, 1)
 * @property {(callback: () => void, ms: number) => void} later one-shot timer
 * @property {(callback: (now: number) => void) => void} nextFrame animation-frame request
 * @property {(question: string) => boolean} confirm blocking yes/no dialog
 * @property {() => void} reload restarts the page
 * @property {string} hash fragment of the page address, "#test" for the self-check
 * @property {(callback: (hidden: boolean) => void) => void} watchVisibility calls back
 *   whenever the page is hidden or shown again
 */

/** @type {Platform} */
export const platform = {
  wall: () => Date.now(),
  frame: () => performance.now(),
  random: () => Math.random(),
  later: (callback, ms) => void setTimeout(callback, ms),
  nextFrame: (callback) => void globalThis.requestAnimationFrame?.(callback),
  confirm: (question) => Boolean(globalThis.confirm?.(question)),
  reload: () => globalThis.location?.reload(),
  hash: globalThis.location?.hash ?? "",
  watchVisibility: (callback) => {
    const page = globalThis.document;
    page?.addEventListener("visibilitychange", () => callback(page.hidden));
  },
};

/** @param {Partial<Platform>} overrides */
export function usePlatform(overrides) {
  Object.assign(platform, overrides);
}

// The web app's service worker: keeps every file of one release on the device, and
// answers the game's own requests from there, so that the game starts and plays
// without a network once it has been visited. The account calls go to the network
// as always (the account parts say when the site cannot be reached).
//
// A new release is taken at the next start, never in the middle of a game: the
// browser checks sw.js at each start; a changed one keeps the new release's files
// beside the old and takes over at once, but the page already running keeps the
// release it loaded, and the next start opens the new one.
//
// The build bundles this file on its own, with OLVANE_RELEASE set to the release's
// version and its files (addresses relative to this one, "./" for the entry page).

/** @typedef {Event & { waitUntil(work: Promise<unknown>): void }} ExtendableEvent */
/** @typedef {ExtendableEvent & { request: Request, respondWith(answer: Promise<Response>): void }} FetchEvent */

const worker =
  /** @type {{ skipWaiting(): Promise<void>, clients: { claim(): Promise<void> }, location: Location }} */ (
    /** @type {unknown} */ (globalThis)
  );
const RELEASE = /** @type {{ OLVANE_RELEASE: { version: string, files: string[] } }} */ (
  /** @type {unknown} */ (globalThis)
).OLVANE_RELEASE;
const CACHE = `olvane-${RELEASE.version}`;
const ENTRY = new URL("./", worker.location.href).href;

addEventListener("install", (event) => {
  const installing = /** @type {ExtendableEvent} */ (event);
  installing.waitUntil(
    caches
      .open(CACHE)
      // Fetched afresh: a file the browser's cache holds from an older release
      // must not be kept as this one's.
      .then((cache) =>
        cache.addAll(RELEASE.files.map((file) => new Request(file, { cache: "no-cache" }))),
      )
      .then(() => worker.skipWaiting()),
  );
});

addEventListener("activate", (event) => {
  const activating = /** @type {ExtendableEvent} */ (event);
  activating.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))),
      )
      .then(() => worker.clients.claim()),
  );
});

addEventListener("fetch", (event) => {
  const fetching = /** @type {FetchEvent} */ (event);
  const { request } = fetching;
  if (request.method !== "GET" || !request.url.startsWith(ENTRY)) return;
  fetching.respondWith(kept(request));
});

/**
 * The kept answer, the entry page for any page of the game, else the network's.
 * @param {Request} request
 */
async function kept(request) {
  const cache = await caches.open(CACHE);
  const found = await cache.match(request.mode === "navigate" ? ENTRY : request, {
    ignoreSearch: true,
  });
  return found ?? fetch(request);
}

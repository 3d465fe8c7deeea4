// The account site this build talks to: its base address (scheme and host, no
// trailing slash) and its name as players read it. The page build sets both from
// the CMake options (tools/build-page.mjs); sources run as they are, in the unit
// tests and the local play command, talk to the local development site.

/** @typedef {{ url: string, name: string }} Site */

/** @type {Site} */
export const LOCAL_SITE = { url: "http://127.0.0.1:8787", name: "Olvane Local" };

const built = /** @type {{ OLVANE_SITE?: Site }} */ (globalThis).OLVANE_SITE ?? LOCAL_SITE;

export const API_URL = built.url;
export const SITE_NAME = built.name;

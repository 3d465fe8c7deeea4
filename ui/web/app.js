// The page as the account site serves it, at /jouer/ on the site's own address: a
// web app that a phone can install and that keeps its files for play without a
// network (sw.js). The build sets OLVANE_WEB_APP for that page only; the desktop
// program's page and the sources as they are run without it.

export const WEB_APP = Boolean(
  /** @type {{ OLVANE_WEB_APP?: boolean }} */ (globalThis).OLVANE_WEB_APP,
);

/**
 * Has the service worker keep this release's files, once the page has loaded so
 * that the first visit is not slowed by it. A browser without service workers, or
 * one that refuses this one, plays online as before.
 */
export function keepForOffline() {
  if (!WEB_APP || !("serviceWorker" in navigator)) return;
  const register = () => navigator.serviceWorker.register("sw.js").catch(() => {});
  if (document.readyState === "complete") register();
  else addEventListener("load", register, { once: true });
}

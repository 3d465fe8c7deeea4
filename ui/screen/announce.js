// The one polite live region: the game's news, said once by a screen reader. Each
// message is a line of its own, added and taken away later (a removal is not said),
// so that two equal messages in a row are both said. Texts that change every frame
// (the counter, the combo, the duel's clock) never come here.
import { byId, el } from "./dom.js";

/** How long a said line stays for a reader who goes back to it, ms. */
const KEEP_MS = 10000;

/** @param {string} text */
export function announce(text) {
  const line = el("p", { text });
  byId("annonces").append(line);
  setTimeout(() => line.remove(), KEEP_MS);
}

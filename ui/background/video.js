// The background video behind the whole screen: the current rank's kept video, or
// "fonds/<rank>.mp4" beside the page, or black. It shows only while it plays. The
// site serves no videos beside its page: there, only the player's own are played.
import { S } from "../../game/state.js";
import { byId, setText } from "../screen/dom.js";
import { clip } from "./store.js";
import { WEB_APP } from "../web/app.js";

const video = () => /** @type {HTMLVideoElement} */ (byId("bg"));

/** The rank whose background was last set; -1 before the first. */
let bgIndex = -1;
/** The object address of the kept video now loaded, if any. */
let bgURL = "";
/** Counts the calls, so that a read overtaken by a newer call is dropped. */
let calls = 0;

/** Muted exactly when the setting says so, at 0.6 volume otherwise. */
export function appliqueBgSon() {
  const bg = video();
  bg.muted = !S.bgson;
  bg.volume = 0.6;
  setText(byId("bgson"), S.bgson ? "musique" : "musique coupée");
}

/** Asks the video to play; a refusal is ignored. */
export function playBg() {
  video()
    .play()
    .catch(() => {});
}

/**
 * Shows rank i's background; `force` reloads it even when it is already shown (its
 * video was replaced or removed).
 * @param {number} i rank index
 * @param {boolean} [force]
 */
export async function setBg(i, force = false) {
  if (i === bgIndex && !force) return;
  bgIndex = i;
  const call = ++calls;
  const bg = video();
  bg.classList.remove("on");
  if (bgURL) {
    URL.revokeObjectURL(bgURL);
    bgURL = "";
  }
  const kept = await clip(i);
  // A newer call owns the video now.
  if (call !== calls) return;
  if (kept) {
    bgURL = URL.createObjectURL(kept);
    bg.src = bgURL;
  } else if (!WEB_APP) bg.src = `fonds/${i}.mp4`;
  else {
    bg.removeAttribute("src");
    bg.load();
    return;
  }
  bg.load();
  // A refusal (no user gesture yet, or the load cut the request short) waits for the
  // next press anywhere on the page; a second refusal is ignored.
  bg.play().catch(() =>
    document.addEventListener("pointerdown", playBg, { once: true, capture: true }),
  );
}

/** The video shows while it actually plays, and goes back to black when it fails. */
export function wireBackground() {
  const bg = video();
  bg.addEventListener("playing", () => {
    bg.muted = !S.bgson;
    bg.classList.add("on");
  });
  bg.addEventListener("error", () => bg.classList.remove("on"));
}

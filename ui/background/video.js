// The background video behind the whole screen: its sound setting and its play
// requests.
import { S } from "../../game/state.js";
import { byId, setText } from "../screen/dom.js";

const video = () => /** @type {HTMLVideoElement} */ (byId("bg"));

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

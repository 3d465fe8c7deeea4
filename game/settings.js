// The player's settings: game sounds, the background's sound and opacity, the
// right-hand panel, and the full reset. Each button changes `S`, then the screen
// shows it; the next half-second save keeps it.
import { S } from "./state.js";
import { screen } from "./present.js";
import { platform } from "./platform.js";
import { resetGame, saveState } from "./save.js";
import { host } from "./host.js";

/**
 * The opacity after one press: up by 0.15 to at most 1, and from 95 % or more back
 * to the faintest step.
 * @param {number} bgop
 */
export const nextBgop = (bgop) => (bgop >= 0.95 ? 0.15 : Math.min(1, bgop + 0.15));

export function toggleMute() {
  S.muted = !S.muted;
  screen.reglages();
  // Silent when the sounds were just switched off.
  screen.sound("soundOn");
}

export function stepBgop() {
  S.bgop = nextBgop(S.bgop);
  screen.reglages();
}

export function toggleBgSon() {
  S.bgson = !S.bgson;
  screen.appliqueBgSon();
  // A platform that stopped the video for its sound gets a request from a user action.
  if (S.bgson) screen.playBg();
  screen.sound("bgSound", S.bgson ? 1 : 0);
}

export function togglePanneau() {
  S.solo = !S.solo;
  screen.majPanneau();
  screen.sound("panel", S.solo ? 0 : 1);
}

/** Asks first; on yes the record goes and the page restarts, with no save after. */
export const reset = () => resetGame(platform.confirm, platform.reload);

/**
 * The strip's close button: the record is written first, as it stands (the
 * half-second save is not waited for), then the window goes and the program ends.
 */
export function closeGame() {
  saveState();
  void host.closeWindow();
}

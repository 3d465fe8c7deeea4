// Paying for time without frames: the game closed (at start) or the window hidden.
import { S, earn } from "./state.js";
import { cps, fmt } from "./formulas.js";
import { platform } from "./platform.js";
import { screen } from "./present.js";

/** Production is paid for at most two hours away. */
const MAX_AWAY_S = 7200;

/** Seconds since the last save, capped; negative when the clock was set back. */
const awaySeconds = () => Math.min((platform.wall() - S.at) / 1000, MAX_AWAY_S);

/**
 * The offline gain at start: a popup, and trophy 08's flag. The time away is paid
 * for now, so `S.at` moves to now: a page that starts hidden (a background tab) or
 * is hidden before its first save must not have the same span paid again on return.
 */
export function gainHorsLigne() {
  const away = awaySeconds();
  const rate = cps();
  S.at = platform.wall();
  if (!(away > 60 && rate > 0)) return;
  const gain = rate * away;
  earn(gain);
  S.offlineUsed = true;
  screen.popup(
    "T'étais pas là",
    `${Math.round(away / 60)} min sans toi, ça farme quand même.`,
    `+ ${fmt(gain)}`,
  );
}

/**
 * The gain on return to the window. `S.at` then moves to now, so a window hidden
 * and shown again before the next half-second save is not paid twice for the same
 * span (the record on disk keeps its own `at` until that save).
 */
export function gainRetour() {
  const lost = awaySeconds();
  if (lost > 2) {
    const gain = cps() * lost;
    earn(gain);
    screen.toast("DE RETOUR", `+${fmt(gain)} d'olvane pendant l'absence`);
  }
  S.at = platform.wall();
}

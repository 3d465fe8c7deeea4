// Sugar ripens once per real hour on the wall clock, closed or open, with no cap.
import { SUCRE_MS } from "./tables.js";
import { S, plus } from "./state.js";
import { nombre } from "./formulas.js";
import { platform } from "./platform.js";
import { screen } from "./present.js";

/**
 * Ripens every sugar that is due and returns how many. The hour grid holds: the
 * next sugar still ripens on the hour counted from the old `sucreAt`. Whole hours
 * are counted in one division, so a start time from long ago (or a corrupt one)
 * costs no more than a recent one.
 */
export function recolteSucre() {
  const now = platform.wall();
  // A start time after now was saved by a clock that ran ahead: the hour starts
  // now rather than stopping sugar for as long as the clock was wrong.
  if (S.sucreAt > now) S.sucreAt = now;
  const span = now - S.sucreAt;
  if (!(span >= SUCRE_MS)) return 0;
  const n = Math.floor(span / SUCRE_MS);
  S.sucre = plus(S.sucre, n);
  // Exact for any real clock value; for absurd spans it still lands within the hour.
  S.sucreAt = now - (span % SUCRE_MS);
  screen.toast("SUCRE MÛR", `${nombre(n)} sucre${n > 1 ? "s" : ""} d'olvane`);
  return n;
}

// The left column's per-frame displays: the combo readout, the big counter, the rank
// badge and the next-rank line. Each is written only when its text changes.
import { S, play } from "../../game/state.js";
import { fmt, nextRank, rank } from "../../game/formulas.js";
import { platform } from "../../game/platform.js";
import { COMBO_MS } from "../../game/clicks.js";
import { byId, setShare, setText } from "./dom.js";

/**
 * Splits a counter text at its first space: the number, and the unit suffix ("k",
 * "Md"), empty when there is none.
 * @param {string} text
 * @returns {[string, string]}
 */
export function splitCounter(text) {
  const at = text.indexOf(" ");
  return at < 0 ? [text, ""] : [text.slice(0, at), text.slice(at + 1)];
}

/** The next-rank line. */
export function nextText() {
  const next = nextRank();
  if (!next) return "Plus rien au-dessus de toi";
  return `Prochain rang : ${next[1]} à ${fmt(next[0])} d'olvane gagnée`;
}

/** @type {{ [id: string]: HTMLElement }} */
const els = {};
let lastShown = "";
let lastTotal = NaN;
let comboOn = false;

function elements() {
  if (!els.olvanen) {
    for (const id of ["olvanen", "olvaneu", "combo", "combofill", "rank", "next"])
      els[id] = byId(id);
  }
  return els;
}

export function live() {
  const e = elements();
  const on = play.combo > 1.02;
  if (on !== comboOn) {
    comboOn = on;
    e.combo.classList.toggle("on", on);
  }
  setText(e.combo, `×${play.combo.toFixed(2)}`);
  setShare(e.combofill, (play.comboUntil - platform.frame()) / COMBO_MS);

  const shown = fmt(play.shown);
  if (shown !== lastShown) {
    lastShown = shown;
    const [n, unit] = splitCounter(shown);
    setText(e.olvanen, n);
    setText(e.olvaneu, unit);
  }

  // Rank and next rank change only with `total`.
  if (S.total !== lastTotal) {
    lastTotal = S.total;
    setText(e.rank, rank()[1]);
    setText(e.next, nextText());
  }
}

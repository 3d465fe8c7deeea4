// The two random events: Midas coins with their bonuses, and parasites.
import { BUFFS } from "./tables.js";
import { S, play, earn } from "./state.js";
import { BITE, cps, fmt, per } from "./formulas.js";
import { platform } from "./platform.js";
import { screen } from "./present.js";

/** How long a coin drifts before it is gone, ms. */
export const GOLD_MS = 13000;
/** Parasites that may live at once. */
export const MAX_PARAS = 5;

/** The banner text of a running bonus. @param {string} name @param {number} left s */
export const bannerText = (name, left) => `${name} · ${left.toFixed(1)} s`;

/** Shows a coin somewhere on the window for its 13 s drift. */
export function spawnGold() {
  const { width, height } = screen.viewport();
  const r = platform.random;
  play.goldLeft = 40 + r() * Math.max(60, width - 180);
  play.goldTop = 60 + r() * Math.max(60, height - 220);
  const dx = Math.trunc(r() * 220 - 110);
  const dy = Math.trunc(r() * 160 - 80);
  play.goldUntil = platform.frame() + GOLD_MS;
  screen.showGold(play.goldLeft, play.goldTop, dx, dy);
  screen.sound("goldShows");
}

/**
 * A pointer-down on the showing coin: one of the six bonuses, at equal odds.
 * @param {number} x pointer, window coordinates
 * @param {number} y
 */
export function catchGold(x, y) {
  if (play.goldUntil === 0) return;
  play.goldUntil = 0;
  screen.hideGold();
  S.dorees += 1;
  const row = BUFFS[Math.floor(platform.random() * BUFFS.length)];
  screen.sparks(x, y, 22, "gold");
  screen.sound("goldCaught");
  if (row.id === "pluie") {
    // Fifteen minutes of production or thirteen clicks, whichever is more.
    const gain = Math.max(cps() * 900, per() * 13);
    earn(gain);
    screen.pop(x, y, "+" + fmt(gain), "or");
    screen.toast("PIÈCE DE MIDAS", "PLUIE D'OLVANE · +" + fmt(gain));
    return;
  }
  // A new bonus replaces the running one outright: bonuses never stack.
  play.buff = { ...row, until: platform.frame() + row.dur * 1000 };
  screen.showBuff(bannerText(row.name, row.dur));
  screen.toast("PIÈCE DE MIDAS", row.name);
}

/** Settles a parasite around the card, at a place it keeps for its whole life. */
export function spawnPara() {
  const card = screen.cardRect();
  const { width, height } = screen.viewport();
  const r = platform.random;
  const cx = card.left + card.width / 2;
  const cy = card.top + card.height / 2;
  const a = r() * 2 * Math.PI;
  const d = 150 + r() * 95;
  const x = Math.max(8, Math.min(cx + Math.cos(a) * d, width - 52));
  const y = Math.max(66, Math.min(cy + Math.sin(a) * d, height - 52));
  /** @type {import("./present.js").Parasite} */
  const p = {
    eaten: 0,
    x,
    y,
    dx: (cx - x) * 0.7,
    dy: (cy - y) * 0.7,
    cycle: 2.1 + r() * 1.1,
    delay: r() * 1.4,
  };
  play.parasites.push(p);
  screen.addPara(p);
  screen.ronge(true);
  screen.toast(
    "PARASITE",
    `il dévore ${Math.round(BITE * 100)} % de ta production · clique pour le crever`,
  );
}

/**
 * A pointer-down on a parasite: it pays back three times what it ate.
 * @param {import("./present.js").Parasite} p
 * @param {number} x pointer, window coordinates
 * @param {number} y
 */
export function popPara(p, x, y) {
  const at = play.parasites.indexOf(p);
  if (at < 0) return;
  const gain = p.eaten * 3;
  earn(gain);
  S.paras += 1;
  play.parasites.splice(at, 1);
  screen.removePara(p);
  screen.ronge(play.parasites.length > 0);
  screen.sparks(x, y, 16, "pink");
  screen.pop(x, y, "+" + fmt(gain), "crit");
  screen.sound("paraPopped");
  screen.paint();
}

/**
 * The frame's part of the events, with now on the frame clock: the coin's drift
 * ends, and each timer, when due, reschedules itself and maybe spawns.
 * @param {number} now
 */
export function eventTimers(now) {
  if (play.goldUntil !== 0 && now >= play.goldUntil) {
    play.goldUntil = 0;
    screen.hideGold();
  }
  // A coin that falls due while one shows waits until that one is gone.
  if (now > play.goldAt && play.goldUntil === 0) {
    play.goldAt = now + (120 + platform.random() * 180) * 1000;
    spawnGold();
  }
  if (now > play.paraAt) {
    play.paraAt = now + (90 + platform.random() * 120) * 1000;
    if (cps() > 0 && play.parasites.length < MAX_PARAS) spawnPara();
  }
}

/**
 * A running bonus counts down on the frame clock and ends on the first frame at or
 * after its end.
 * @param {number} now
 */
export function buffTick(now) {
  const buff = play.buff;
  if (buff === null) return;
  const left = (buff.until - now) / 1000;
  if (left <= 0) {
    play.buff = null;
    screen.hideBuff();
    screen.sound("buffEnded");
  } else {
    screen.showBuff(bannerText(buff.name, left));
  }
}

// The tutorial's card and spotlight: texts of the step, the main button, the
// placement beside the lit target, and the card's place in the keyboard's path.
// Which step shows is the rules' business.
import { TUTO, currentStep, finTuto, tuto, tutoButton, tutoGo } from "../../game/tutorial.js";
import { byId, setText } from "../screen/dom.js";
import { focusables } from "../screen/focus.js";
import { announce } from "../effects/toast.js";

/** Space between the target and the spotlight's frame, px. */
const PAD = 10;
/** Space between the target and the card, px. */
const GAP = 24;
/** The card keeps this far from the window's edges, px. */
const EDGE = 12;

/**
 * The card and the spotlight appear where they go, and glide only from one step's
 * place to the next: gliding in from the window's corner, the card would cross
 * what the player is pressing (on a phone, the card) and take those presses, and
 * the page would shift under the player's eyes.
 */
let arriving = true;

/** @param {number} i */
export function showTuto(i) {
  const step = TUTO[i];
  const number = `ÉTAPE ${i + 1} / ${TUTO.length}`;
  setText(byId("tnum"), number);
  setText(byId("ttitre"), step.titre);
  setText(byId("ttexte"), step.texte);
  byId("tutofill").style.width = `${((i + 1) / TUTO.length) * 100}%`;
  byId("spot").classList.add("on");
  const card = byId("tuto");
  if (!card.classList.contains("on")) arriving = true;
  card.classList.add("on");
  setShown(card, true);
  // The focus stays where the player is: the new step is said instead.
  announce(`${number} : ${step.titre}. ${step.texte}`);
}

/**
 * Hidden, the card leaves the keyboard's path and the screen reader's page too.
 * @param {HTMLElement} card
 * @param {boolean} shown
 */
function setShown(card, shown) {
  card.inert = !shown;
  if (shown) card.removeAttribute("aria-hidden");
  else card.setAttribute("aria-hidden", "true");
}

export function hideTuto() {
  byId("spot").classList.remove("on");
  const card = byId("tuto");
  card.classList.remove("on");
  setShown(card, false);
}

/** The main button: open once the step is done, with its text. */
export function majTuto() {
  const button = tutoButton();
  if (!button) return;
  const main = /** @type {HTMLButtonElement} */ (byId("tsuivant"));
  // Written only on a change: the step is checked over and over while the tour is open.
  if (main.disabled === button.ready) main.disabled = !button.ready;
  setText(main, button.text);
}

/**
 * Where the card goes beside a target: to its right, else to its left, level with
 * its top and within the window's edges (the bottom one wins when the window is too
 * short for both). With no room on either side it is centred, and then goes below
 * the target, or above it, so that it never covers what the step asks to press (on
 * a phone the card is as wide as the screen).
 * @param {{ left: number, right: number, top: number, bottom: number }} r the target,
 *   window coordinates
 * @param {{ w: number, h: number }} card
 * @param {{ width: number, height: number }} view
 */
export function cardPlace(r, card, view) {
  const level = Math.min(Math.max(EDGE, r.top), view.height - card.h - EDGE);
  let x = r.right + GAP;
  if (x + card.w <= view.width - EDGE) return { x, top: level };
  x = r.left - card.w - GAP;
  if (x >= EDGE) return { x, top: level };
  x = Math.max(EDGE, (view.width - card.w) / 2);
  if (r.bottom + GAP + card.h <= view.height - EDGE) return { x, top: r.bottom + GAP };
  if (r.top - GAP - card.h >= EDGE) return { x, top: r.top - GAP - card.h };
  return { x, top: level };
}

/** Puts the spotlight on the current step's target and the card beside it. */
export function placeTuto() {
  const step = currentStep();
  const target = step && document.getElementById(step.target);
  // A target without a box (the list with the panel hidden) cannot be lit.
  if (!target || target.getClientRects().length === 0) return;
  const r = target.getBoundingClientRect();
  const card = byId("tuto");
  if (arriving) {
    arriving = false;
    const gliding = [card.style, byId("spot").style];
    for (const style of gliding) style.transitionProperty = "opacity";
    requestAnimationFrame(() =>
      requestAnimationFrame(() => gliding.forEach((style) => (style.transitionProperty = ""))),
    );
  }
  const spot = byId("spot").style;
  spot.left = `${r.left - PAD}px`;
  spot.top = `${r.top - PAD}px`;
  spot.width = `${r.width + 2 * PAD}px`;
  spot.height = `${r.height + 2 * PAD}px`;
  const { x, top } = cardPlace(
    r,
    { w: card.offsetWidth, h: card.offsetHeight },
    { width: window.innerWidth, height: window.innerHeight },
  );
  card.style.left = `${x}px`;
  card.style.top = `${top}px`;
}

/**
 * Tab and Shift+Tab while the card shows: the card reads right after what it lights,
 * as it stands beside it, so the keyboard goes from the target's last stop into the
 * card and from the card on to what follows the target. At the page's edges the
 * browser's own way holds.
 * @param {KeyboardEvent} event
 */
function tabBesideTarget(event) {
  if (event.key !== "Tab" || event.defaultPrevented || event.altKey || event.ctrlKey) return;
  const step = currentStep();
  const target = step && document.getElementById(step.target);
  const card = byId("tuto");
  if (!target || card.inert) return;
  const last = focusables(target).at(-1);
  if (!last) return;
  const path = focusables(document.body).filter((node) => !card.contains(node));
  path.splice(path.indexOf(last) + 1, 0, ...focusables(card));
  const at = path.indexOf(/** @type {HTMLElement} */ (document.activeElement));
  const next = at < 0 ? undefined : path[at + (event.shiftKey ? -1 : 1)];
  if (!next) return;
  event.preventDefault();
  next.focus();
}

export function wireTutorial() {
  setShown(byId("tuto"), false);
  window.addEventListener("keydown", tabBesideTarget);
  byId("tsuivant").addEventListener("click", () => tutoGo(tuto.step + 1));
  byId("tpasser").addEventListener("click", finTuto);
  window.addEventListener("resize", placeTuto);
}

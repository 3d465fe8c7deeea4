// The page's endless decorations: the rank's light sweep, the halo, the embers, the
// card's bob and the tutorial's ring. Each of their frames repaints a large part of
// the window, which an idle game left open pays for hours. While the window has no
// focus (the player works in another one) they are stepped a few times a second
// instead, keeping their pace; the counter and the rules keep theirs, since the frame
// loop is not touched. A player who asks for reduced motion gets them still (CSS).

/** The keyframes that loop for as long as the page lives. */
const DECORATIONS = new Set(["shine", "halo", "monte", "bob", "spotpulse"]);
/** How often the decorations move while the window has no focus, ms. */
export const CALM_STEP_MS = 250;

/** @type {ReturnType<typeof setInterval> | undefined} */
let stepper;

const decorations = () =>
  document
    .getAnimations()
    .filter((a) => a instanceof CSSAnimation && DECORATIONS.has(a.animationName));

/** Moves every decoration one step on; one started meanwhile is paused first. */
function step() {
  for (const animation of decorations()) {
    if (animation.playState !== "paused") animation.pause();
    animation.currentTime = Number(animation.currentTime ?? 0) + CALM_STEP_MS;
  }
}

function calm() {
  if (stepper !== undefined) return;
  step();
  stepper = setInterval(step, CALM_STEP_MS);
}

function wake() {
  if (stepper === undefined) return;
  clearInterval(stepper);
  stepper = undefined;
  for (const animation of decorations()) animation.play();
}

export function wireDecorations() {
  window.addEventListener("blur", calm);
  window.addEventListener("focus", wake);
  if (!document.hasFocus()) calm();
}

// The page's endless decorations: the rank's light sweep, the halo, the embers, the
// card's bob and the tutorial's ring. Each of their frames repaints a large part of
// the window, which an idle game left open pays for hours. So each one moves only as
// often as a player could see its picture change: a slow one is held and stepped on
// a timer, about a pixel or two levels of colour at a time, keeping its pace; a fast
// one plays every frame. While the window has no focus (the player works in another
// one) all of them step only a few times a second. The counter and the rules keep
// their pace, since the frame loop is not touched. A player who asks for reduced
// motion gets the decorations still (CSS).

/**
 * What each decoration's picture does at its quickest: over `share` of its cycle,
 * with the easing that `peak` times its average speed at the steepest, a point moves
 * up to `px` pixels and a colour changes up to `levels` of 255. Sizes are taken at
 * their largest, the card 290 px wide. One that `plays` moves every frame while the
 * window has the focus, whatever its motion.
 * @typedef {{ px: number, levels: number, share: number, peak: number, plays?: boolean }} Motion
 */

/** cubic-bezier(0.42, 0, 0.58, 1) is steepest at its middle, 1.72 times its average. */
const EASE_IN_OUT_PEAK = 1.72;

/** @type {Record<string, Motion>} */
export const MOTIONS = {
  // A disc 300 px across swells by 14 % and dims its glow (a third of the skin's
  // colour) by a quarter, then back. Its gradient fades out before its edge, so
  // nothing sharp moves: the swelling shows only as levels change, less than the
  // dimming changes them.
  halo: { px: 0, levels: 20, share: 0.5, peak: EASE_IN_OUT_PEAK },
  // The card rises 7 px and turns 0.4°, its corners a pixel more, then back. It lies
  // under the embers, whose every frame repaints it anyway: held, it saved nothing
  // measurable, and a turned edge is antialiased afresh at each step.
  bob: { px: 8.2, levels: 0, share: 0.5, peak: EASE_IN_OUT_PEAK, plays: true },
  // The tutorial's one-pixel lime ring fades from half to a sixth and back.
  spotpulse: { px: 5.5, levels: 85, share: 0.5, peak: EASE_IN_OUT_PEAK },
  // The light crosses the 100 px badge and as much on each side in the last 30 %.
  shine: { px: 240, levels: 0, share: 0.3, peak: EASE_IN_OUT_PEAK },
  // An ember lights up from nothing in the first 14 % of its rise.
  monte: { px: 234, levels: 255, share: 0.14, peak: 1 },
};

/** The smallest change a player sees: a pixel of movement, or two levels of colour. */
const SEEN_PX = 1;
const SEEN_LEVELS = 2;
/** A step shorter than a frame is no step: the decoration plays. */
export const FRAME_MS = 1000 / 60;
/** How often the decorations move at most while the window has no focus, ms. */
export const CALM_STEP_MS = 250;

/**
 * How long a decoration may hold its picture, ms: the time its quickest part takes
 * to change by what a player would see. At most a frame means every frame.
 * @param {string} name keyframes name
 * @param {number} cycleMs the animation's duration
 * @param {boolean} focused whether the window has the focus
 */
export function stepMs(name, cycleMs, focused) {
  const { px, levels, share, peak, plays } = MOTIONS[name];
  const changes = peak * Math.max(px / SEEN_PX, levels / SEEN_LEVELS);
  const own = plays ? 0 : (cycleMs * share) / changes;
  return focused ? own : Math.max(own, CALM_STEP_MS);
}

/**
 * Where each held decoration's clock started, on the page's clock: a step sets its
 * time from there, so a late timer never slows its pace.
 * @type {WeakMap<Animation, number>}
 */
const origins = new WeakMap();
/** @type {WeakMap<Animation, number>} when each held decoration steps next */
let due = new WeakMap();
/** @type {ReturnType<typeof setTimeout> | undefined} */
let timer;
let focused = true;

const decorations = () =>
  /** @type {CSSAnimation[]} */ (
    document
      .getAnimations()
      .filter((a) => a instanceof CSSAnimation && Object.hasOwn(MOTIONS, a.animationName))
  );

/** Plays what must move every frame, steps what is due, and waits for the next one due. */
function tend() {
  clearTimeout(timer);
  timer = undefined;
  const now = performance.now();
  let next = Infinity;
  for (const animation of decorations()) {
    const cycle = Number(animation.effect?.getComputedTiming().duration) || 0;
    const step = stepMs(animation.animationName, cycle, focused);
    if (step <= FRAME_MS) {
      if (animation.playState === "paused") animation.play();
      continue;
    }
    if (animation.playState !== "paused" || !origins.has(animation)) {
      animation.pause();
      origins.set(animation, now - Number(animation.currentTime ?? 0));
      due.delete(animation);
    }
    const at = due.get(animation) ?? now;
    if (at <= now) {
      animation.currentTime = now - Number(origins.get(animation));
      due.set(animation, now + step);
    }
    next = Math.min(next, Number(due.get(animation)));
  }
  // A step lands in the page's next frame: stepped on its own, between two frames,
  // it would cost a paint of its own.
  if (next < Infinity) timer = setTimeout(() => requestAnimationFrame(tend), next - now);
}

/** @param {boolean} now whether the window has the focus */
function focus(now) {
  focused = now;
  // Every held decoration steps at once to its new pace.
  due = new WeakMap();
  tend();
}

export function wireDecorations() {
  window.addEventListener("blur", () => focus(false));
  window.addEventListener("focus", () => focus(true));
  // A decoration that just started (the tour's ring, say) gets its pace at once.
  document.addEventListener("animationstart", (event) => {
    if (Object.hasOwn(MOTIONS, event.animationName)) tend();
  });
  focus(document.hasFocus());
}

// Does holding a decoration for its step show? At chosen moments of each cycle the
// window is drawn twice: once with every decoration where it is at that moment, once
// with each held one where it will be just as its step ends, the most a held picture
// ever lags behind. Each pixel of one picture must lie within the colours of the
// other's pixels at most one pixel away (a movement of a pixel at most), give or
// take two levels of 255.
import { MOTIONS, FRAME_MS, stepMs } from "../../ui/effects/decorations.js";
import { teachDecoding } from "./pictures.mjs";

/** Levels of 255 a pixel may differ by beyond a pixel's movement. */
const LEVELS = 2;

/**
 * The decorations' keyframes names, durations and delays on the page.
 * @param {import("playwright-core").Page} page
 */
const decorations = (page) =>
  page.evaluate(
    (names) =>
      document
        .getAnimations()
        .filter((a) => a instanceof CSSAnimation && names.includes(a.animationName))
        .map((a) => {
          const timing = /** @type {AnimationEffect} */ (a.effect).getComputedTiming();
          return {
            name: /** @type {CSSAnimation} */ (a).animationName,
            cycle: Number(timing.duration),
            delay: Number(timing.delay),
          };
        }),
    Object.keys(MOTIONS),
  );

/**
 * Holds every decoration at its time, in the order the page lists them.
 * @param {import("playwright-core").Page} page
 * @param {number[]} times
 */
const holdAt = (page, times) =>
  page.evaluate(
    ({ names, times }) => {
      const isDecoration = (/** @type {Animation} */ a) =>
        a instanceof CSSAnimation && names.includes(a.animationName);
      // Whatever else moves (a row rising in, the ring gliding) holds still too.
      for (const other of document.getAnimations().filter((a) => !isDecoration(a))) other.pause();
      document
        .getAnimations()
        .filter(isDecoration)
        .forEach((animation, i) => {
          animation.pause();
          animation.currentTime = times[i];
        });
    },
    { names: Object.keys(MOTIONS), times },
  );

/**
 * How far a held picture differs from the true one beyond a pixel's movement and
 * LEVELS: 0 when it looks the same; otherwise the largest excess in levels and where
 * it is. A pixel that the true animation already changes within the frames around it
 * (text and gradient edges drawn at a new fraction of a pixel) may differ by as much
 * more. Worked out in a blank page of the browser, taught to decode the PNGs.
 * @param {import("playwright-core").Page} scratch
 * @param {{ now: Buffer, frames: Buffer[], held: Buffer }} pictures the true picture
 *   at a moment and at the frames around it, and the held one
 */
function excess(scratch, { now, frames, held }) {
  return scratch.evaluate(
    async ({ pictures, levels }) => {
      const decode = /** @type {{ decodePicture: import("./pictures.mjs").DecodePicture }} */ (
        /** @type {unknown} */ (globalThis)
      ).decodePicture;
      const [truth, held, ...frames] = await Promise.all(pictures.map(decode));
      const { width, height } = truth;
      /** How far channel c of `seen` at (x, y) strays from the colours of `near` around it. */
      const stray = (
        /** @type {ImageData} */ seen,
        /** @type {ImageData} */ near,
        /** @type {number} */ x,
        /** @type {number} */ y,
        /** @type {number} */ c,
      ) => {
        let low = 255;
        let high = 0;
        for (let dy = -1; dy <= 1; dy++) {
          for (let dx = -1; dx <= 1; dx++) {
            const nx = Math.min(width - 1, Math.max(0, x + dx));
            const ny = Math.min(height - 1, Math.max(0, y + dy));
            const v = near.data[(ny * width + nx) * 4 + c];
            if (v < low) low = v;
            if (v > high) high = v;
          }
        }
        const v = seen.data[(y * width + x) * 4 + c];
        return Math.max(0, low - v, v - high);
      };
      const over = new Float32Array(width * height);
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          for (let c = 0; c < 3; c++) {
            let jitter = 0;
            for (const frame of frames) {
              jitter = Math.max(jitter, stray(frame, truth, x, y, c), stray(truth, frame, x, y, c));
            }
            const off = Math.max(stray(held, truth, x, y, c), stray(truth, held, x, y, c));
            over[y * width + x] = Math.max(over[y * width + x], off - jitter - levels);
          }
        }
      }
      // A lone pixel a few levels off, where a turned edge's antialiasing rounds
      // differently, is no change a player sees: a difference counts where it
      // spans two neighbouring pixels.
      let worst = { by: 0, x: 0, y: 0 };
      for (let y = 1; y < height - 1; y++) {
        for (let x = 1; x < width - 1; x++) {
          const i = y * width + x;
          const neighbour = Math.max(over[i - 1], over[i + 1], over[i - width], over[i + width]);
          const by = Math.min(over[i], neighbour);
          if (by > worst.by) worst = { by, x, y };
        }
      }
      return worst;
    },
    { pictures: [now, held, ...frames].map((p) => p.toString("base64")), levels: LEVELS },
  );
}

/**
 * Compares, at `moments` evenly spread moments of each decoration's cycle, the
 * window as it is with the window as the held decorations leave it. The game's own
 * stepping stays out of the way: the test's clock stands still and the window has
 * lost the focus, so nothing but this sets a decoration's time.
 * @param {import("playwright-core").Page} page the game, on a paused clock
 * @param {number} moments
 * @param {number} [stretch] steps this many times longer than the game's, to see
 *   the comparison catch a step that shows
 * @returns {Promise<{ moment: number, by: number, x: number, y: number }[]>} the
 *   moments that differ
 */
export async function compareHeldLook(page, moments, stretch = 1) {
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  const found = await decorations(page);
  const scratch = await page.context().newPage();
  await teachDecoding(scratch);
  const differences = [];
  for (let moment = 0; moment < moments; moment++) {
    const at = found.map(({ cycle, delay }) => delay + (cycle * moment) / moments);
    const shot = async (/** @type {number[]} */ times) => {
      await holdAt(page, times);
      return page.screenshot();
    };
    const now = await shot(at);
    const frames = [];
    for (const shift of [-2, -1, 1, 2])
      frames.push(await shot(at.map((time) => time + shift * FRAME_MS)));
    const held = await shot(
      found.map(({ name, cycle }, i) => {
        const step = stepMs(name, cycle, true);
        return step <= FRAME_MS ? at[i] : at[i] + stretch * step;
      }),
    );
    const worst = await excess(scratch, { now, frames, held });
    if (worst.by > 0) differences.push({ moment, ...worst });
  }
  await scratch.close();
  return differences;
}

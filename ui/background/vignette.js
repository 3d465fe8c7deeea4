// The darkening over the background video, light at the screen's centre of interest
// and deeper toward the edges. It is drawn once into a canvas the size of the
// window, and again when the window changes size: as a CSS gradient, WebKit without
// compositing worked it out afresh for every pixel it repainted, the whole window
// at each new frame of the video.
import { el } from "../screen/dom.js";

/** The page's background colour, as light as it is at the centre and from 75 % out. */
const CENTRE = "rgba(9, 9, 10, 0.15)";
const OUTER = "rgba(9, 9, 10, 0.55)";
/** The centre, as shares of the window's width and height. */
const AT_X = 0.28;
const AT_Y = 0.45;

/**
 * An ellipse centred there that passes through the farthest corner, as CSS sizes
 * an `ellipse farthest-corner` gradient: its radii are √2 times the distances to the
 * farthest sides.
 * @param {HTMLCanvasElement} canvas
 */
function draw(canvas) {
  const width = innerWidth;
  const height = innerHeight;
  canvas.width = width;
  canvas.height = height;
  const context = /** @type {CanvasRenderingContext2D} */ (canvas.getContext("2d"));
  const across = Math.SQRT2 * Math.max(AT_X, 1 - AT_X) * width;
  const down = Math.SQRT2 * Math.max(AT_Y, 1 - AT_Y) * height;
  // A circle of radius `down`, widened into the ellipse.
  const widen = across / down;
  context.translate(AT_X * width, AT_Y * height);
  context.scale(widen, 1);
  const gradient = context.createRadialGradient(0, 0, 0, 0, 0, down);
  gradient.addColorStop(0, CENTRE);
  gradient.addColorStop(0.75, OUTER);
  gradient.addColorStop(1, OUTER);
  context.fillStyle = gradient;
  context.fillRect((-AT_X * width) / widen, -AT_Y * height, width / widen, height);
}

/** The vignette's canvas, drawn, and drawn again at each new size of the window. */
export function vignette() {
  const canvas = /** @type {HTMLCanvasElement} */ (
    el("canvas", { id: "bgmask", attrs: { "aria-hidden": "true" } })
  );
  draw(canvas);
  addEventListener("resize", () => draw(canvas));
  return canvas;
}

// Drawing asked for between two frames waits for the page's next one. WebKit without
// compositing paints a change made between frames at once, in a frame of its own: a
// finger pressing ten times a second would add twenty frames a second, each one
// repainting everything that moves. The rules still count each press at once.

/** @type {(() => void)[]} */
let waiting = [];

/**
 * Draws with the next frame, after whatever was asked before.
 * @param {() => void} draw
 */
export function withNextFrame(draw) {
  if (waiting.length === 0) requestAnimationFrame(drawWaiting);
  waiting.push(draw);
}

function drawWaiting() {
  const now = waiting;
  waiting = [];
  for (const draw of now) draw();
}

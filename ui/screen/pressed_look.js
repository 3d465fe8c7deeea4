// The card's pressed look: on while the pointer or the key holds it down, drawn with
// the next frame. A release that comes before its press was drawn takes the look off
// a frame later, so the quickest tap still shows the card pressed.
import { byId, restart } from "./dom.js";
import { withNextFrame } from "./next_frame.js";

/** Whether the card is held down, as the last press or release said. */
let held = false;
/** A press came since the look was last drawn. */
let pressed = false;
let drawing = false;

function askToDraw() {
  if (drawing) return;
  drawing = true;
  withNextFrame(draw);
}

function draw() {
  drawing = false;
  const card = byId("card");
  if (pressed) {
    pressed = false;
    restart(card, "hit");
    if (!held) askToDraw();
  } else if (!held) card.classList.remove("hit");
}

export function showPressed() {
  held = true;
  pressed = true;
  askToDraw();
}

export function showReleased() {
  held = false;
  askToDraw();
}

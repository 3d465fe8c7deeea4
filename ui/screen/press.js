// A press on what the player hits (the card, the duel button, the coin, a parasite):
// a pointer going down on it, or Space or Enter while it holds the focus. Both reach
// the same rule; a key press lands at the element's centre, and a key held down
// counts once: the system's key repeat is not a faster finger.

/** @param {KeyboardEvent} event */
const isPressKey = (event) =>
  (event.key === " " || event.key === "Enter") && !event.altKey && !event.ctrlKey && !event.metaKey;

/**
 * @param {HTMLElement} node
 * @param {(x: number, y: number) => void} press window coordinates of the press
 * @param {() => void} [release] when the pointer or the key lets go
 */
export function onPress(node, press, release) {
  node.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    press(event.clientX, event.clientY);
  });
  node.addEventListener("keydown", (event) => {
    if (!isPressKey(event)) return;
    // No scrolling by Space, and no second press from a button's own click.
    event.preventDefault();
    if (event.repeat) return;
    const box = node.getBoundingClientRect();
    press(box.left + box.width / 2, box.top + box.height / 2);
  });
  if (!release) return;
  for (const type of ["pointerup", "pointerleave", "pointercancel", "blur"]) {
    node.addEventListener(type, release);
  }
  node.addEventListener("keyup", (event) => {
    if (isPressKey(event)) release();
  });
}

// Where the keyboard's focus goes. Boxes that hold the keyboard while they show
// (the sign-in form, the offline popup, the settings panel, the duel) open and close
// through here: Tab and Shift+Tab go round inside the top one, and on closing the
// focus goes back to where it was. A part of the page that is emptied and filled
// again (the list) keeps the focus at the same stop.

const CANDIDATES = "button, input, select, textarea, a[href], [tabindex]";

/**
 * The stops of the Tab key inside `root`, in page order: enabled, shown, not inert,
 * not taken out with a negative tabindex.
 * @param {ParentNode} root
 * @returns {HTMLElement[]}
 */
export function focusables(root) {
  return [...root.querySelectorAll(CANDIDATES)].filter(
    /** @returns {node is HTMLElement} */
    (node) =>
      node instanceof HTMLElement &&
      node.tabIndex >= 0 &&
      !node.matches(":disabled") &&
      !node.closest("[inert]") &&
      node.getClientRects().length > 0,
  );
}

/** @type {{ box: HTMLElement, back: Element | null }[]} */
const open = [];

/**
 * Whether the player's last input was a key. A box opened by a key shows where the
 * focus went in it; one opened by the pointer, or by the game before any input (the
 * offline popup at start), does not.
 */
let byKeyboard = false;

/**
 * Takes the keyboard into a box that has just shown.
 * @param {HTMLElement} box
 * @param {HTMLElement} [first] the stop to start on; the box's first one otherwise
 */
export function openDialog(box, first) {
  if (!open.some((dialog) => dialog.box === box)) {
    open.push({ box, back: document.activeElement });
  }
  // `focusVisible` is newer than the type library; a browser without it guesses.
  const options = /** @type {FocusOptions} */ ({ preventScroll: true, focusVisible: byKeyboard });
  (first ?? focusables(box)[0])?.focus(options);
}

/**
 * Gives the keyboard back when a box closes: to the element that had it, or when
 * that one can no longer take it (a row the duel's stake disabled), to the next stop
 * after it. A focus the player already moved elsewhere stays there.
 * @param {HTMLElement} box
 */
export function closeDialog(box) {
  const at = open.findIndex((dialog) => dialog.box === box);
  if (at < 0) return;
  const [{ back }] = open.splice(at, 1);
  const now = document.activeElement;
  if (now && now !== document.body && !box.contains(now)) return;
  if (!(back instanceof HTMLElement) || back === document.body || !back.isConnected) {
    if (now instanceof HTMLElement && box.contains(now)) now.blur();
    return;
  }
  back.focus({ preventScroll: true });
  if (document.activeElement === back) return;
  const stops = focusables(document.body).filter((node) => !box.contains(node));
  const after = stops.find(
    (node) => back.compareDocumentPosition(node) & Node.DOCUMENT_POSITION_FOLLOWING,
  );
  (after ?? stops.at(-1))?.focus({ preventScroll: true });
}

/** Tab and Shift+Tab while a box is open: round its own stops, never out of it. */
export function wireDialogs() {
  window.addEventListener("pointerdown", () => (byKeyboard = false), true);
  window.addEventListener("keydown", () => (byKeyboard = true), true);
  window.addEventListener(
    "keydown",
    (event) => {
      const top = open.at(-1);
      if (!top || event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      const stops = focusables(top.box);
      if (stops.length === 0) return;
      const at = stops.indexOf(/** @type {HTMLElement} */ (document.activeElement));
      const step = event.shiftKey ? -1 : 1;
      const next = at < 0 ? (event.shiftKey ? stops.length - 1 : 0) : at + step;
      const to = stops[(next + stops.length) % stops.length];
      // A box of one stop: Tab stays on it, and now shows it.
      if (to === document.activeElement) to.blur();
      to.focus();
    },
    true,
  );
}

/**
 * Runs `change`, which empties `root` and fills it again, and puts a focus that was
 * inside it back on the stop at the same place (or the last one), else on `fallback`.
 * @param {HTMLElement} root
 * @param {() => void} change
 * @param {() => HTMLElement} fallback
 */
export function keepFocus(root, change, fallback) {
  const held = root.contains(document.activeElement);
  const at = held
    ? focusables(root).indexOf(/** @type {HTMLElement} */ (document.activeElement))
    : -1;
  change();
  if (!held || root.contains(document.activeElement)) return;
  const stops = focusables(root);
  (stops[Math.min(Math.max(at, 0), stops.length - 1)] ?? fallback()).focus({ preventScroll: true });
}

// The settings panel and the strip's own controls: the panel toggle, full screen by
// its button and by F11, and the Escape key that closes the settings.
import { S } from "../../game/state.js";
import { reset, stepBgop, toggleBgSon, toggleMute, togglePanneau } from "../../game/settings.js";
import { tutoGo } from "../../game/tutorial.js";
import { byId, setText } from "../screen/dom.js";
import { closeDialog, openDialog } from "../screen/focus.js";
import { placeCurrentLine } from "../views/tabs.js";
import { closeSaves } from "../saves/panel.js";

/** The texts of the sound and opacity buttons, and the background's opacity. */
export function reglages() {
  setText(byId("mute"), S.muted ? "son coupé" : "son");
  setText(byId("bgop"), `fond ${Math.round(S.bgop * 100)}%`);
  document.documentElement.style.setProperty("--bgop", String(S.bgop));
}

/** Shows or hides the right-hand panel as `S.solo` says. */
export function majPanneau() {
  byId("app").classList.toggle("solo", S.solo);
  setText(byId("panneau"), S.solo ? "AFFICHER LE PANNEAU" : "MASQUER LE PANNEAU");
  // A hidden bar has no geometry: the underline waits until the panel shows.
  if (!S.solo) placeCurrentLine();
}

/** In or out of full screen; a refusal changes nothing. */
export function pleinEcran() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else document.documentElement.requestFullscreen?.().catch(() => {});
}

const panel = () => byId("params");

function openPanel() {
  panel().classList.add("on");
  openDialog(panel(), byId("mute"));
}

function closePanel() {
  if (!panel().classList.contains("on")) return;
  panel().classList.remove("on");
  // Keyboard players land back where they opened it.
  closeDialog(panel());
}

/** @type {[string, () => void][]} */
const BUTTONS = [
  ["gear", openPanel],
  ["fermeparams", closePanel],
  ["mute", toggleMute],
  ["bgson", toggleBgSon],
  ["bgop", stepBgop],
  ["revoir", () => tutoGo(0)],
  ["reset", reset],
  ["panneau", togglePanneau],
  ["plein", pleinEcran],
];

export function wirePanel() {
  for (const [id, action] of BUTTONS) byId(id).addEventListener("click", action);
  // The dark surround closes it; the box and everything in it do not.
  panel().addEventListener("click", (event) => {
    if (event.target === panel()) closePanel();
  });
  // Captured before anything else on the page, whatever holds the focus.
  window.addEventListener(
    "keydown",
    (event) => {
      // The saves box opens over the settings: Escape closes the top one.
      if (event.key === "Escape") closeSaves() || closePanel();
      else if (event.key === "F11") {
        event.preventDefault();
        pleinEcran();
      }
    },
    true,
  );
}

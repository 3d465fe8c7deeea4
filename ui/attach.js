// Puts the screen on the page and plugs it into the rules' seam. After this, every
// event the rules name shows and sounds; pointer and key presses go back to the rules.
import { attachScreen } from "../game/present.js";
import { play } from "../game/state.js";
import { pressCard } from "../game/clicks.js";
import "./screen/screen.css";
import "./saves/saves.css";
import { buildScreen } from "./screen/tree.js";
import { byId, restart } from "./screen/dom.js";
import { wireDialogs } from "./screen/focus.js";
import { onPress } from "./screen/press.js";
import { withNextFrame } from "./screen/next_frame.js";
import { showPressed, showReleased } from "./screen/pressed_look.js";
import { live } from "./screen/left.js";
import * as happenings from "./screen/happenings.js";
import { build, paint, registerView } from "./views/list.js";
import { rowIds } from "./views/blocks.js";
import { buildTabs, placeCurrentLine, selectTab, tabButtons } from "./views/tabs.js";
import { pop, sparks } from "./effects/pop.js";
import { toast } from "./effects/toast.js";
import { popup, wirePopup } from "./effects/popup.js";
import { applySkin, semeBraises } from "./effects/skin.js";
import { wireDecorations } from "./effects/decorations.js";
import { sound } from "./effects/sound.js";
import { majPanneau, reglages, wirePanel } from "./settings/panel.js";
import { startActus } from "./settings/actus.js";
import { wireSaves } from "./saves/panel.js";
import { wireWindowButtons } from "./settings/window.js";
import { hideTuto, majTuto, placeTuto, showTuto, wireTutorial } from "./tutorial/tutorial.js";
import { appliqueBgSon, playBg, setBg, wireBackground } from "./background/video.js";
import * as fonds from "./background/fonds.js";

/** @param {string} id @param {number} [n] */
function rowFlash(id, n) {
  const row = rowIds.get(id);
  if (!row) return;
  restart(row, "flash");
  if (n) {
    const r = row.getBoundingClientRect();
    sparks(r.left + 26, r.top + r.height / 2, n);
  }
}

function wireCard() {
  onPress(byId("card"), pressCard, showReleased);
}

/** Shows a view as a press on its tab does. @param {import("../game/state.js").ViewName} view */
function showView(view) {
  play.view = view;
  selectTab();
  placeCurrentLine();
  sound("tab");
  build();
  byId("list").scrollTop = 0;
}

/** Where the arrow keys and Home and End go from one tab, in the bar's order. */
const ARROWS = /** @type {Record<string, (at: number, count: number) => number>} */ ({
  ArrowLeft: (at, count) => (at + count - 1) % count,
  ArrowRight: (at, count) => (at + 1) % count,
  Home: () => 0,
  End: (_at, count) => count - 1,
});

/** @param {HTMLElement} tab */
function showTabView(tab) {
  if (tab.dataset.view)
    showView(/** @type {import("../game/state.js").ViewName} */ (tab.dataset.view));
}

function wireTabs() {
  const bar = byId("tabs");
  bar.addEventListener("click", (event) => {
    const tab = /** @type {HTMLElement | null} */ (
      /** @type {HTMLElement} */ (event.target).closest(".tab")
    );
    if (tab) showTabView(tab);
  });
  // Within the bar, the arrows go from tab to tab and show each view, as screen
  // readers expect of tabs; Tab still stops on every one.
  bar.addEventListener("keydown", (event) => {
    const move = ARROWS[event.key];
    const tabs = tabButtons();
    const at = tabs.indexOf(/** @type {HTMLElement} */ (event.target));
    if (!move || at < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    const tab = tabs[move(at, tabs.length)];
    tab.focus();
    showTabView(tab);
  });
  // The underline follows its tab through window resizes, wrapping and the panel.
  new ResizeObserver(() => placeCurrentLine()).observe(byId("tabs"));
}

/** Builds the screen and attaches it; the rules' start-up then fills it. */
export function startScreen() {
  buildScreen();
  buildTabs();
  wireDialogs();
  wireCard();
  wireTabs();
  wirePopup();
  happenings.wireHappenings();
  wirePanel();
  wireSaves();
  wireWindowButtons();
  wireBackground();
  registerView("fonds", fonds);
  wireTutorial();
  startActus();
  wireDecorations();
  selectTab();
  attachScreen({
    paint,
    build: () => {
      selectTab();
      build();
    },
    toast,
    popup,
    pop,
    sparks,
    sound,
    live,
    cardHit: showPressed,
    critRing: () => withNextFrame(() => restart(byId("ring"), "on")),
    flash: () => restart(byId("flash"), "go"),
    rowFlash,
    applySkin,
    semeBraises,
    showGold: happenings.showGold,
    hideGold: happenings.hideGold,
    showBuff: happenings.showBuff,
    hideBuff: happenings.hideBuff,
    addPara: happenings.addPara,
    removePara: happenings.removePara,
    ronge: happenings.ronge,
    showDuel: happenings.showDuel,
    duelFrame: happenings.duelFrame,
    duelResult: happenings.duelResult,
    hideDuel: happenings.hideDuel,
    setBg: (i, force) => void setBg(i, force),
    playBg,
    appliqueBgSon,
    reglages,
    majPanneau,
    showView,
    showTuto,
    hideTuto,
    majTuto,
    placeTuto,
    viewport: () => ({ width: window.innerWidth, height: window.innerHeight }),
    cardRect: () => byId("card").getBoundingClientRect(),
  });
}

// The tab bar: ten views, each with a long and a short label (the right column's
// width picks one), three of them with a badge, and the moving underline.
import { play } from "../../game/state.js";
import { byId, el } from "../screen/dom.js";

/** @typedef {import("../../game/state.js").ViewName} ViewName */
/** @typedef {{ key: ViewName, long: string, short: string, badge?: string }} Tab */

/** @type {readonly Tab[]} */
export const TABS = [
  { key: "up", long: "AMÉLIORATIONS", short: "AMÉL." },
  { key: "boost", long: "BOOSTS", short: "BOOST", badge: "bocount" },
  { key: "sucre", long: "SUCRE", short: "SUCRE", badge: "sucount" },
  { key: "shop", long: "BOUTIQUE", short: "SHOP" },
  { key: "bat", long: "BATTLE", short: "BATTLE" },
  { key: "tr", long: "TROPHÉES", short: "TROPH.", badge: "trcount" },
  { key: "fonds", long: "FONDS", short: "FONDS" },
  { key: "clt", long: "CLASSEMENT", short: "CLASS." },
  { key: "stats", long: "STATS", short: "STATS" },
  { key: "re", long: "RENAISSANCE", short: "RENAIS." },
];

/**
 * Puts a button per view in the tab bar, ahead of its underline. Each is named by the
 * label that shows, so that what a player reads is what a voice command can say, and
 * described by its badge.
 */
export function buildTabs() {
  const bar = byId("tabs");
  const line = byId("tabline");
  for (const tab of TABS) {
    const button = el(
      "button",
      {
        id: `tab-${tab.key}`,
        cls: "tab",
        type: "button",
        attrs: {
          role: "tab",
          "aria-selected": "false",
          "aria-controls": "list",
        },
      },
      el("span", { cls: "long", text: tab.long }),
      el("span", { cls: "short", text: tab.short }),
    );
    button.dataset.view = tab.key;
    if (tab.badge) {
      button.append(document.createTextNode(" "), el("span", { id: tab.badge, cls: "badge" }));
      button.setAttribute("aria-describedby", tab.badge);
    }
    bar.insertBefore(button, line);
  }
}

/** @returns {HTMLElement[]} */
export const tabButtons = () =>
  [...byId("tabs").querySelectorAll(".tab")].map((t) => /** @type {HTMLElement} */ (t));

/** The button of a view, or the first tab. @param {ViewName} key */
export function tabOf(key) {
  const all = tabButtons();
  return all.find((t) => t.dataset.view === key) ?? all[0];
}

/**
 * Moves the underline onto the bottom edge of a tab, on whichever line of a wrapped
 * bar it lies. A hidden bar (panel hidden) has no geometry: the line waits.
 * @param {HTMLElement} t
 */
export function placeLine(t) {
  if (t.offsetParent === null) return;
  const line = byId("tabline").style;
  line.left = `${t.offsetLeft}px`;
  line.width = `${t.offsetWidth}px`;
  line.top = `${t.offsetTop + t.offsetHeight - 2}px`;
}

/** Marks the tab of the current view as the selected one; it names the list. */
export function selectTab() {
  for (const t of tabButtons()) {
    const on = t.dataset.view === play.view;
    t.classList.toggle("on", on);
    t.setAttribute("aria-selected", String(on));
  }
  byId("list").setAttribute("aria-labelledby", tabOf(play.view).id);
}

/** Places the underline under the current view's tab. */
export const placeCurrentLine = () => placeLine(tabOf(play.view));

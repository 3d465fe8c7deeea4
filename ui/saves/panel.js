// "Sauvegardes", opened from the settings: the copies kept on this machine, the
// site's versions while signed in, export and import. Nothing replaces the game
// before the player has seen it beside the current one and confirmed.
import { S } from "../../game/state.js";
import { platform } from "../../game/platform.js";
import { replaceGame, serialize } from "../../game/save.js";
import { copies } from "../../game/copies.js";
import { summarize, summarizeThisGame } from "../../game/summary.js";
import { exportText, importText } from "../../game/transfer.js";
import { byId, el, setText } from "../screen/dom.js";
import { closeDialog, openDialog } from "../screen/focus.js";
import { announce } from "../effects/toast.js";
import { column, shortLine, when } from "./compare.js";

/**
 * The site's side, given by the account client once it starts.
 * @typedef {object} SiteSaves
 * @property {() => boolean} signedIn
 * @property {() => Promise<(import("./compare.js").Described & { id: number })[]>} list
 *   the site's versions, newest first
 * @property {(id: number, newest: number) => Promise<void>} take loads one as carrying on
 *   from the newest listed; the page starts again on it
 */

/** @type {SiteSaves | null} */
let site = null;
/** @param {SiteSaves} source */
export const useSiteSaves = (source) => void (site = source);

export const SIGNED_OUT = "Connecte-toi pour garder aussi ta partie sur le site.";
export const COPIED = "Sauvegarde copiée dans le presse-papiers.";
export const COPY_BY_HAND = "Le texte est sélectionné : copie-le avec Ctrl+C.";
export const STORAGE_REFUSED = "Le stockage a refusé : ta partie reste telle quelle.";
const NO_COPY = "Pas encore de copie : la première vient après dix minutes de jeu.";
const WHY = /** @type {Record<string, string>} */ ({ jeu: "copie automatique" });

/** @param {string} id */
const field = (id) => /** @type {HTMLTextAreaElement} */ (byId(id));
/** Shows a sentence under the box's buttons and says it through the live region. @param {string} text */
function say(text) {
  setText(byId("savmsg"), text);
  if (text) announce(text);
}

const current = () => ({
  summary: summarizeThisGame(),
  savedAt: S.at,
  device: "",
});

/**
 * Shows `other` beside the current game, with the button that loads it.
 * @param {import("./compare.js").Described} other
 * @param {() => Promise<boolean> | boolean} load false when nothing changed
 */
function offer(other, load) {
  const go = el("button", {
    id: "savcharge",
    cls: "btn",
    text: "CHARGER CETTE PARTIE",
    type: "button",
  });
  const stay = el("button", { id: "savannule", cls: "pb", text: "annuler", type: "button" });
  const area = byId("savcomp");
  area.replaceChildren(
    el(
      "div",
      { cls: "deux" },
      column("savactuelle", "Ta partie", current()),
      column("savautre", "À charger", other),
    ),
    el("div", { cls: "actions" }, go, stay),
  );
  go.addEventListener("click", async () => {
    if (!(await load())) say(STORAGE_REFUSED);
  });
  stay.addEventListener("click", () => {
    area.replaceChildren();
    say("");
  });
  go.focus();
}

/**
 * A line of a list: what it is, its short summary, and REPRENDRE.
 * @param {string} label
 * @param {import("./compare.js").Described} game
 * @param {() => Promise<boolean> | boolean} load
 */
function row(label, game, load) {
  const take = el("button", { cls: "pb", text: "REPRENDRE", type: "button" });
  take.setAttribute("aria-label", `Reprendre : ${label}`);
  take.addEventListener("click", () => offer(game, load));
  return el(
    "li",
    { cls: "prow" },
    el(
      "div",
      { cls: "plabel" },
      el("span", { text: label }),
      el("div", { cls: "psub", text: shortLine(game) }),
    ),
    take,
  );
}

function listCopies() {
  const list = byId("savcopies");
  const kept = copies();
  list.replaceChildren(
    ...kept.map((copy) => {
      /** @type {Record<string, unknown>} */
      let record = {};
      try {
        record = JSON.parse(copy.record);
      } catch {
        // A copy that no longer reads is still offered: the load rules take what they can.
      }
      const label = `${when(copy.at)} · ${WHY[copy.why] ?? `copie ${copy.why}`}`;
      const game = { summary: summarize(record), savedAt: copy.at, device: "" };
      return row(label, game, () => replaceGame(copy.record, "avant une reprise", platform.reload));
    }),
  );
  if (kept.length === 0) list.append(el("li", { cls: "psub", text: NO_COPY }));
}

async function listSite() {
  const list = byId("savsite");
  if (!site?.signedIn()) {
    list.replaceChildren(el("li", { cls: "psub", text: SIGNED_OUT }));
    return;
  }
  const source = site;
  list.replaceChildren(el("li", { cls: "psub", text: "Chargement des versions du site…" }));
  try {
    const versions = await source.list();
    list.replaceChildren(
      ...versions.map((version) =>
        row(`${when(version.savedAt)} · ${version.device}`, version, async () => {
          await source.take(version.id, versions[0].id);
          return true;
        }),
      ),
    );
    if (versions.length === 0)
      list.append(
        el("li", { cls: "psub", text: "Aucune partie gardée sur le site pour le moment." }),
      );
  } catch (error) {
    list.replaceChildren(
      el("li", { cls: "psub", text: error instanceof Error ? error.message : String(error) }),
    );
  }
}

async function exporte() {
  const text = field("savexport");
  text.value = await exportText(serialize());
  text.hidden = false;
  byId("savcopie").hidden = false;
  text.select();
  say("");
}

async function copie() {
  const text = field("savexport");
  try {
    await navigator.clipboard.writeText(text.value);
    say(COPIED);
  } catch {
    text.focus();
    text.select();
    say(COPY_BY_HAND);
  }
}

async function importe() {
  byId("savcomp").replaceChildren();
  const read = await importText(field("savimport").value);
  if ("refused" in read) {
    say(read.refused);
    return;
  }
  say("");
  const game = { summary: summarize(read.record), savedAt: 0, device: "" };
  offer(game, () => replaceGame(JSON.stringify(read.record), "avant un import", platform.reload));
}

const overlay = () => byId("sauvegardes");

export function openSaves() {
  byId("savcomp").replaceChildren();
  field("savexport").hidden = true;
  byId("savcopie").hidden = true;
  say("");
  listCopies();
  void listSite();
  overlay().classList.add("on");
  openDialog(overlay());
}

export function closeSaves() {
  if (!overlay().classList.contains("on")) return false;
  overlay().classList.remove("on");
  closeDialog(overlay());
  return true;
}

export function wireSaves() {
  byId("savouvre").addEventListener("click", openSaves);
  byId("fermesav").addEventListener("click", closeSaves);
  byId("savexporte").addEventListener("click", () => void exporte());
  byId("savcopie").addEventListener("click", () => void copie());
  byId("savlit").addEventListener("click", () => void importe());
  overlay().addEventListener("click", (event) => {
    if (event.target === overlay()) closeSaves();
  });
}

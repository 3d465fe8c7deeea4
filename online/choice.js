// The choice between this machine's game and the site's, side by side. It holds the
// keyboard until the player picks one: there is no way out that leaves both games
// running apart.
import { el } from "../ui/screen/dom.js";
import { closeDialog, openDialog } from "../ui/screen/focus.js";
import { column } from "../ui/saves/compare.js";

export const BOTH_MOVED = {
  title: "DEUX PARTIES",
  text:
    "Ta partie sur cette machine et celle gardée sur le site ont avancé chacune de leur côté. " +
    "Choisis celle qui continue : l’autre reste dans tes sauvegardes.",
};
export const WAITING_ON_SITE = {
  title: "UNE PARTIE T’ATTEND",
  text:
    "Ton compte a une partie gardée sur le site. Reprends-la ici, ou garde celle de cette " +
    "machine : l’autre reste dans tes sauvegardes.",
};
export const KEEP_HERE = "GARDER CETTE PARTIE";
export const TAKE_SITE = "REPRENDRE CELLE DU SITE";

/**
 * @param {import("../ui/saves/compare.js").Described} here
 * @param {import("./saves.js").Version} site
 * @param {boolean} newHere this machine's game has barely started
 * @returns {Promise<"here" | "site">}
 */
export function choisisPartie(here, site, newHere) {
  const words = newHere ? WAITING_ON_SITE : BOTH_MOVED;
  const keep = el("button", { id: "choixici", cls: "btn", text: KEEP_HERE, type: "button" });
  const take = el("button", { id: "choixsite", cls: "btn", text: TAKE_SITE, type: "button" });
  const box = el(
    "div",
    {
      cls: "box",
      attrs: {
        role: "dialog",
        "aria-modal": "true",
        "aria-labelledby": "choixh",
        "aria-describedby": "choixsous",
      },
    },
    el("div", { id: "choixh", cls: "h", text: words.title }),
    el("div", { id: "choixsous", cls: "sous", text: words.text }),
    el(
      "div",
      { cls: "deux" },
      column("partieici", "Cette machine", here, keep),
      column("partiesite", "Sur le site", site, take),
    ),
  );
  const overlay = el("div", { id: "choix", cls: "overlay on" }, box);
  document.body.append(overlay);
  openDialog(box, newHere ? take : keep);
  return new Promise((done) => {
    /** @param {"here" | "site"} choice */
    const pick = (choice) => {
      closeDialog(box);
      overlay.remove();
      done(choice);
    };
    keep.addEventListener("click", () => pick("here"));
    take.addEventListener("click", () => pick("site"));
  });
}

// The "Sauvegardes" box, built with the rest of the screen and hidden until the
// settings open it; ui/saves/panel.js fills and wires it.
import { el } from "../screen/dom.js";

/** @param {string} id @param {string} text @param {string} [cls] */
const button = (id, text, cls = "pb") => el("button", { id, cls, text, type: "button" });

/** The box, hidden until the settings open it. */
export function savesBox() {
  const exported = el("textarea", {
    id: "savexport",
    attrs: { readonly: "", rows: "4", spellcheck: "false", "aria-label": "Sauvegarde exportée" },
  });
  const pasted = el("textarea", {
    id: "savimport",
    attrs: {
      rows: "3",
      spellcheck: "false",
      placeholder: "colle ici une sauvegarde OLVANE1_…_FIN",
      "aria-label": "Sauvegarde à importer",
    },
  });
  const box = el(
    "div",
    { cls: "box", attrs: { role: "dialog", "aria-modal": "true", "aria-labelledby": "savh" } },
    el("div", { id: "savh", cls: "h", text: "SAUVEGARDES" }),
    el("h3", { text: "Sur cette machine" }),
    el("ul", { id: "savcopies", cls: "savlist" }),
    el("h3", { text: "Sur le site" }),
    el("ul", { id: "savsite", cls: "savlist" }),
    el("h3", { text: "Exporter" }),
    el("div", { cls: "actions" }, button("savexporte", "EXPORTER"), button("savcopie", "COPIER")),
    exported,
    el("h3", { text: "Importer" }),
    pasted,
    el("div", { cls: "actions" }, button("savlit", "LIRE")),
    el("div", { id: "savcomp" }),
    el("div", { id: "savmsg" }),
    el("div", { cls: "actions" }, button("fermesav", "FERMER")),
  );
  return el("div", { id: "sauvegardes", cls: "overlay" }, box);
}

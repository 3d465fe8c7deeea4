// The FONDS view: one row per rank, 00 to 12. A click picks a video file for the
// rank, a right-click removes it; the current rank's background follows at once.
import { S } from "../../game/state.js";
import { RANKS } from "../../game/tables.js";
import { rank, rankIndex } from "../../game/formulas.js";
import { fondPose } from "../../game/fonds.js";
import { setText } from "../screen/dom.js";
import { noteEl, num, partsOf, rowEl } from "../views/blocks.js";
import { clip } from "./store.js";
import { setBg } from "./video.js";

export const FONDS_NOTE =
  "Une vidéo par rang, en boucle et sans son derrière le jeu. Clic = choisir un fichier, clic droit = l'enlever. " +
  "La vidéo est gardée dans le jeu, donc ça marche aussi dans la version .exe. " +
  "Sinon le jeu lit fonds/<numéro>.mp4 posé à côté de lui.";

/** A size in units of 2^20 bytes, rounded. @param {number} bytes */
export const mo = (bytes) => `${Math.round(bytes / 2 ** 20)} Mo`;

/**
 * Opens the platform's picker for one video file; nothing when it is cancelled.
 * @returns {Promise<File | undefined>}
 */
function pickVideo() {
  const input = document.createElement("input");
  input.type = "file";
  input.accept = "video/*";
  return new Promise((resolve) => {
    input.addEventListener("change", () => resolve(input.files?.[0]), { once: true });
    input.addEventListener("cancel", () => resolve(undefined), { once: true });
    input.click();
  });
}

/**
 * @param {number} i rank index
 * @param {() => void} rebuild
 */
async function choose(i, rebuild) {
  const file = await pickVideo();
  if (!file) return;
  await clip(i, file);
  fondPose(i);
  if (i === rankIndex()) void setBg(i, true);
  rebuild();
}

/**
 * @param {number} i rank index
 * @param {() => void} rebuild
 */
async function remove(i, rebuild) {
  await clip(i, null);
  if (i === rankIndex()) void setBg(i, true);
  rebuild();
}

/** @param {() => void} rebuild */
export function build(rebuild) {
  noteEl(FONDS_NOTE);
  noteEl(
    `Rang affiché en ce moment : ${rank()[1]} (numéro ${rankIndex()}) · opacité du fond : ${Math.round(S.bgop * 100)} %`,
  );
  RANKS.forEach(([, name], i) => {
    const row = rowEl(num(i), name, "aucune vidéo", "CHOISIR");
    row.addEventListener("click", () => void choose(i, rebuild));
    row.addEventListener("contextmenu", (event) => {
      event.preventDefault();
      void remove(i, rebuild);
    });
    // The sizes arrive after the view shows; a row already gone changes nothing.
    void clip(i).then((kept) => {
      if (!kept) return;
      const { d, p } = partsOf(row);
      setText(d, mo(kept.size));
      setText(p, "REMPLACER");
    });
  });
}

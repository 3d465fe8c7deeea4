// The desktop game's update banner: a check shortly after start and every half
// hour until a release is found, then the banner, and on "METTRE À JOUR" the save,
// the download with its progress, the installation and the relaunch. A game the
// system's package manager installed only says to update it there. Nothing here
// ever stops play: a failed check is only logged, a failed installation is shown and
// may be tried again. In a browser there is no updater and none of this runs.
import { host } from "../../game/host.js";
import { saveState } from "../../game/save.js";
import { byId } from "../screen/dom.js";
import { sound } from "../effects/sound.js";
import { avance, debutTelechargement, majTexte } from "./texts.js";

export const PREMIERE_VERIFICATION_MS = 4000;
export const VERIFICATION_MS = 1800000;

/** @type {import("../../game/host.js").UpdateDescriptor | null} */
let majPaquet = null;

async function chercheMaj() {
  const outcome = await host.checkUpdate();
  if (!outcome.ok) {
    console.warn("maj indisponible :", outcome.error);
    return;
  }
  if (!outcome.value || majPaquet) return;
  majPaquet = /** @type {import("../../game/host.js").UpdateDescriptor} */ (outcome.value);
  byId("majd").textContent = majTexte(majPaquet);
  byId("majok").hidden = majPaquet.systemInstallation;
  byId("maj").classList.add("on");
  sound("updateFound");
}

/** @param {boolean} occupe */
function boutons(occupe) {
  /** @type {HTMLButtonElement} */ (byId("majok")).disabled = occupe;
  byId("majnon").hidden = occupe;
}

async function installe() {
  if (!majPaquet || majPaquet.systemInstallation) return;
  boutons(true);
  saveState();
  let etat = debutTelechargement();
  const texte = byId("majd");
  const installed = await host.downloadAndInstall(majPaquet, (event) => {
    etat = avance(etat, event);
    texte.textContent = etat.texte;
  });
  const outcome = installed.ok ? await host.relaunch() : installed;
  if (outcome.ok) return;
  texte.textContent = "Echec : " + outcome.error;
  boutons(false);
}

export function startUpdates() {
  if (!host.updates) return;
  byId("majnon").addEventListener("click", () => byId("maj").classList.remove("on"));
  byId("majok").addEventListener("click", () => void installe());
  setTimeout(() => void chercheMaj(), PREMIERE_VERIFICATION_MS);
  setInterval(() => {
    if (!majPaquet) void chercheMaj();
  }, VERIFICATION_MS);
}

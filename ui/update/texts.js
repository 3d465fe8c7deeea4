// The update banner's texts: what a found release says, and how far its download
// has gone.

/** @typedef {import("../../game/host.js").UpdateDescriptor} UpdateDescriptor */
/** @typedef {import("../../game/host.js").UpdateEvent} UpdateEvent */

/** @param {UpdateDescriptor} update */
export function majTexte(update) {
  const texte = update.systemInstallation
    ? "La version " +
      update.version +
      " est sortie : mets le jeu à jour avec le gestionnaire de paquets de ton système."
    : "Version " + update.version + " prete a installer.";
  return update.body ? texte + " " + update.body : texte;
}

/**
 * @typedef {object} Telechargement
 * @property {number} recu bytes received so far
 * @property {number} total bytes announced, 0 when unknown
 * @property {string} texte what the banner shows
 */

/** @returns {Telechargement} */
export const debutTelechargement = () => ({ recu: 0, total: 0, texte: "" });

const MO = 1048576;

/**
 * The download after one more event. The percentage is not capped: a server may send
 * more than it announced.
 * @param {Telechargement} etat
 * @param {UpdateEvent} event
 * @returns {Telechargement}
 */
export function avance(etat, event) {
  switch (event.event) {
    case "Started":
      return { ...etat, total: event.data.contentLength ?? 0, texte: "Telechargement…" };
    case "Progress": {
      const recu = etat.recu + event.data.chunkLength;
      const texte = etat.total
        ? "Telechargement " + Math.round((recu / etat.total) * 100) + " %"
        : "Telechargement " + Math.round(recu / MO) + " Mo";
      return { ...etat, recu, texte };
    }
    case "Finished":
      return { ...etat, texte: "Installation…" };
  }
}

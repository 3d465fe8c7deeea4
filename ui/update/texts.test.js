import { test } from "node:test";
import assert from "node:assert/strict";
import { avance, debutTelechargement, majTexte } from "./texts.js";

/** @type {import("./texts.js").UpdateDescriptor} */
const release = {
  version: "0.5.0",
  currentVersion: "0.4.1",
  date: null,
  body: "Des duels plus vifs.",
  rawJson: {},
  rid: 1,
  systemInstallation: false,
};

test("the banner names the version, then the notes when there are any", () => {
  assert.equal(majTexte(release), "Version 0.5.0 prete a installer. Des duels plus vifs.");
  assert.equal(majTexte({ ...release, body: null }), "Version 0.5.0 prete a installer.");
  assert.equal(majTexte({ ...release, body: "" }), "Version 0.5.0 prete a installer.");
});

test("a game the system's packages installed sends the player to the package manager", () => {
  const packaged = { ...release, systemInstallation: true };
  assert.equal(
    majTexte(packaged),
    "La version 0.5.0 est sortie : mets le jeu à jour avec le gestionnaire de paquets de ton système. " +
      "Des duels plus vifs.",
  );
  assert.equal(
    majTexte({ ...packaged, body: null }),
    "La version 0.5.0 est sortie : mets le jeu à jour avec le gestionnaire de paquets de ton système.",
  );
});

/**
 * The banner's text after each event of a download.
 * @param {import("./texts.js").UpdateEvent[]} events
 */
function texts(events) {
  let etat = debutTelechargement();
  return events.map((event) => (etat = avance(etat, event)).texte);
}

/** @param {number} chunkLength @returns {import("./texts.js").UpdateEvent} */
const chunk = (chunkLength) => ({ event: "Progress", data: { chunkLength } });

test("a download with a known size counts in percent, past 100 when the server sends more", () => {
  assert.deepEqual(
    texts([
      { event: "Started", data: { contentLength: 2000 } },
      chunk(500),
      chunk(1499),
      chunk(601),
      { event: "Finished" },
    ]),
    [
      "Telechargement…",
      "Telechargement 25 %",
      "Telechargement 100 %",
      "Telechargement 130 %",
      "Installation…",
    ],
  );
});

test("a download of unknown size counts in whole mebibytes", () => {
  assert.deepEqual(
    texts([
      { event: "Started", data: { contentLength: null } },
      chunk(400000),
      chunk(1048576),
      chunk(1048576),
    ]),
    ["Telechargement…", "Telechargement 0 Mo", "Telechargement 1 Mo", "Telechargement 2 Mo"],
  );
});

test("an empty package goes straight to the installation", () => {
  assert.deepEqual(texts([{ event: "Finished" }]), ["Installation…"]);
});

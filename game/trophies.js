// The 92 trophies. A trophy's position is its number and its slot in `S.won`, so a
// row never moves.
import { FOES, RANKS, SKINS, UP, BOOSTS } from "./tables.js";
import { S, play } from "./state.js";
import { cps, entries, niveauxTotal, per, trophees } from "./formulas.js";
import { screen } from "./present.js";

/** @typedef {{ t: string, d: string, ok: () => boolean }} Trophy */

/** @param {string} id */
const owned = (id) => S.owned[id];
/** @param {number} n */
const someOwned = (n) => UP.some((u) => S.owned[u.id] >= n);
/** @param {number} n */
const everyOwned = (n) => UP.every((u) => S.owned[u.id] >= n);
/** @param {string} id */
const beat = (id) => Boolean(S.battus[id]);

/**
 * The trophy for reaching a rank, at the rank table's own threshold.
 * @param {string} t
 * @param {string} name as the rank table spells it
 * @returns {Trophy}
 */
function rankTrophy(t, name) {
  const row = RANKS.find((rank) => rank[1] === name);
  if (!row) throw new Error(`no rank named ${name}`);
  const threshold = row[0];
  return { t, d: `Atteins le rang ${name}.`, ok: () => S.total >= threshold };
}

/** @type {readonly Trophy[]} */
export const TROPHIES = [
  { t: "PREMIER REGARD", d: "Clique une fois.", ok: () => S.clicks >= 1 },
  { t: "OH WOW TU FARM TON OLVANE", d: "Gagne 1 k d'olvane.", ok: () => S.total >= 1e3 },
  { t: "COUP CRITIQUE", d: "Place un clic critique.", ok: () => S.crits >= 1 },
  { t: "LES DOIGTS EN FEU", d: "Monte un combo ×2.", ok: () => S.maxCombo >= 2 },
  { t: "DOIGT CASSÉ", d: "500 clics.", ok: () => S.clicks >= 500 },
  { t: "TENDINITE", d: "10 000 clics.", ok: () => S.clicks >= 1e4 },
  { t: "ÇA SENT LE PHONK", d: "Achète le Phonk en fond.", ok: () => owned("phonk") >= 1 },
  {
    t: "LE SOMMEIL CEST POUR LES FAIBLES",
    d: "Récupère des gains hors ligne.",
    ok: () => S.offlineUsed,
  },
  rankTrophy("MAIN CHARACTER", "Main character"),
  { t: "CAPITALISTE", d: "100 améliorations achetées.", ok: () => S.bought >= 100 },
  { t: "MONOPOLE", d: "1 000 améliorations achetées.", ok: () => S.bought >= 1000 },
  { t: "PLUS BESOIN DE TOI", d: "1 k par seconde.", ok: () => cps() >= 1e3 },
  { t: "USINE À OLVANE", d: "1 M par seconde.", ok: () => cps() >= 1e6 },
  { t: "MILLIONNAIRE DOLVANE", d: "1 M d'olvane gagnée.", ok: () => S.total >= 1e6 },
  { t: "MILLIARDAIRE", d: "1 Md d'olvane gagnée.", ok: () => S.total >= 1e9 },
  { t: "ÇA DEVIENT RIDICULE", d: "1 B d'olvane gagnée.", ok: () => S.total >= 1e12 },
  { t: "LE PREMIER PALIER", d: "10 exemplaires du même bâtiment.", ok: () => someOwned(10) },
  { t: "COLLECTIONNEUR", d: "50 exemplaires du même bâtiment.", ok: () => someOwned(50) },
  { t: "OBSESSION", d: "200 exemplaires du même bâtiment.", ok: () => someOwned(200) },
  { t: "PANOPLIE COMPLÈTE", d: "Un exemplaire de chaque bâtiment.", ok: () => everyOwned(1) },
  {
    t: "OH NON MIDAS QUESQUE TA FAIS MIDAS",
    d: "Équipe l'Olvane en or.",
    ok: () => S.skin === "or",
  },
  { t: "DRESSING", d: "Possède 4 apparences.", ok: () => entries(S.skins) >= 4 },
  { t: "OH BAH CEST PAS UNE DEVIANCE", d: "Perds une battle d'olvane.", ok: () => S.losses >= 1 },
  { t: "PREMIÈRE VICTOIRE", d: "Gagne une battle d'olvane.", ok: () => S.wins >= 1 },
  { t: "GASTOL GASTOL GASTOL", d: "Gagne 3 battles d'affilée.", ok: () => S.bestStreak >= 3 },
  { t: "TOMBEUR DE MIDAS", d: "Bats MIDAS.", ok: () => S.beatMidas },
  { t: "RENAISSANCE", d: "Fais une première renaissance.", ok: () => S.lives >= 1 },
  { t: "ÉTERNEL RETOUR", d: "5 renaissances.", ok: () => S.lives >= 5 },
  { t: "100 DE RÉPUTATION", d: "Accumule 100 points de réputation.", ok: () => S.rep >= 100 },
  { t: "TOUCHER DE MIDAS", d: "Attrape 10 pièces de Midas.", ok: () => S.dorees >= 10 },
  { t: "BIEN ÉQUIPÉ", d: "Achète 20 boosts.", ok: () => entries(S.boosts) >= 20 },
  { t: "DÉRATISEUR", d: "Fais éclater 10 parasites d'olvane.", ok: () => S.paras >= 10 },
  { t: "RAFFINERIE", d: "Dépense 10 sucres en niveaux.", ok: () => niveauxTotal() >= 10 },
  { t: "ARTHRITE", d: "100 000 clics.", ok: () => S.clicks >= 1e5 },
  { t: "PLUS DE DOIGTS", d: "1 M de clics.", ok: () => S.clicks >= 1e6 },
  { t: "COUP DE CHANCE", d: "10 clics critiques.", ok: () => S.crits >= 10 },
  { t: "STATISTIQUEMENT SUSPECT", d: "1 000 clics critiques.", ok: () => S.crits >= 1000 },
  { t: "TRUQUÉ", d: "10 000 clics critiques.", ok: () => S.crits >= 1e4 },
  { t: "COMBO MAXIMAL", d: "Monte un combo ×3.", ok: () => S.maxCombo >= 3 },
  rankTrophy("SIGMA", "Sigma"),
  rankTrophy("GIGACHAD", "Gigachad"),
  rankTrophy("PHÉNOMÈNE", "Phénomène"),
  rankTrophy("ENTITÉ", "Entité"),
  rankTrophy("HORS CATÉGORIE", "Hors catégorie"),
  rankTrophy("NON MESURABLE", "Non mesurable"),
  rankTrophy("PLUS UN NOM, UN CONCEPT", "Concept"),
  { t: "ON ARRÊTE DE COMPTER", d: "1 Bd d'olvane gagnée.", ok: () => S.total >= 1e15 },
  { t: "LES ZÉROS SE BOUSCULENT", d: "1 Trd d'olvane gagnée.", ok: () => S.total >= 1e21 },
  { t: "CENTRALE À OLVANE", d: "1 Md par seconde.", ok: () => cps() >= 1e9 },
  { t: "ÇA SORT DE L’ÉCRAN", d: "1 B par seconde.", ok: () => cps() >= 1e12 },
  { t: "LE COMPTEUR FUME", d: "1 Bd par seconde.", ok: () => cps() >= 1e15 },
  { t: "UN CLIC SUFFIT", d: "1 M par clic.", ok: () => per() >= 1e6 },
  { t: "LE DOIGT DIVIN", d: "1 Md par clic.", ok: () => per() >= 1e9 },
  { t: "ACTIONNAIRE", d: "5 000 améliorations achetées.", ok: () => S.bought >= 5000 },
  { t: "TROP, CEST TROP", d: "10 000 améliorations achetées.", ok: () => S.bought >= 1e4 },
  { t: "LE VRAI PALIER", d: "100 exemplaires du même bâtiment.", ok: () => someOwned(100) },
  { t: "PLAFOND ATTEINT", d: "300 exemplaires du même bâtiment.", ok: () => someOwned(300) },
  { t: "DIX DE CHAQUE", d: "10 exemplaires de chaque bâtiment.", ok: () => everyOwned(10) },
  { t: "CINQUANTE DE CHAQUE", d: "50 exemplaires de chaque bâtiment.", ok: () => everyOwned(50) },
  { t: "DIEU DU REGARD", d: "Possède un Dieu du regard.", ok: () => owned("dieu") >= 1 },
  { t: "AVANT TOUT", d: "Possède un Avant le big bang.", ok: () => owned("avant") >= 1 },
  {
    t: "GARDE-ROBE COMPLÈTE",
    d: "Possède toutes les apparences.",
    ok: () => entries(S.skins) >= SKINS.length,
  },
  { t: "RIEN DU TOUT", d: "Équipe l'Olvane de rien du tout.", ok: () => S.skin === "rien" },
  { t: "INVAINCU", d: "Gagne 10 battles d'affilée.", ok: () => S.bestStreak >= 10 },
  { t: "VÉTÉRAN", d: "Gagne 50 battles.", ok: () => S.wins >= 50 },
  { t: "ON APPREND EN PERDANT", d: "Perds 10 battles.", ok: () => S.losses >= 10 },
  { t: "TU TE BATS CONTRE TOI", d: "Bats Toi, mais en mieux.", ok: () => beat("toi") },
  { t: "TOC TOC", d: "Possède un Toc toc à la porte.", ok: () => owned("toctoc") >= 1 },
  { t: "KICÉKÉLA", d: "Possède 50 Toc toc à la porte.", ok: () => owned("toctoc") >= 50 },
  { t: "QUI A OSÉ FRAPPER", d: "Bats Mimzù.", ok: () => beat("mimzu") },
  {
    t: "MIMZU IS BACK",
    d: "Renais après avoir perdu une battle.",
    ok: () => S.lives >= 1 && S.losses >= 1,
  },
  { t: "MIMZUITISME AIGU", d: "Bats Mimzù et MIDAS.", ok: () => beat("mimzu") && S.beatMidas },
  { t: "IL NY AVAIT RIEN", d: "Bats Le Vide.", ok: () => beat("vide") },
  { t: "MERCI COACH", d: "Bats Coach Brulin.", ok: () => beat("brulin") },
  {
    t: "TABLEAU DE CHASSE",
    d: "Bats tous les adversaires.",
    ok: () => FOES.every((f) => beat(f.id)),
  },
  { t: "TCHIKI BRRR", d: "Possède 10 TCHIKI BRRR.", ok: () => owned("concert") >= 10 },
  { t: "VIE ANTÉRIEURE", d: "10 renaissances.", ok: () => S.lives >= 10 },
  { t: "BOUCLE TEMPORELLE", d: "25 renaissances.", ok: () => S.lives >= 25 },
  { t: "1 000 DE RÉPUTATION", d: "Accumule 1 000 points de réputation.", ok: () => S.rep >= 1000 },
  {
    t: "RÉPUTATION LÉGENDAIRE",
    d: "Accumule 10 000 points de réputation.",
    ok: () => S.rep >= 1e4,
  },
  { t: "CHASSEUR DE PIÈCES", d: "Attrape 50 pièces de Midas.", ok: () => S.dorees >= 50 },
  { t: "TOUT CE QUI BRILLE", d: "Attrape 200 pièces de Midas.", ok: () => S.dorees >= 200 },
  { t: "EXTERMINATEUR", d: "Fais éclater 50 parasites.", ok: () => S.paras >= 50 },
  { t: "PLUS UN SEUL", d: "Fais éclater 200 parasites.", ok: () => S.paras >= 200 },
  { t: "SUCRIER", d: "Garde 10 sucres d'olvane en réserve.", ok: () => S.sucre >= 10 },
  { t: "FONDERIE", d: "Dépense 50 sucres en niveaux.", ok: () => niveauxTotal() >= 50 },
  { t: "ALCHIMISTE", d: "Dépense 200 sucres en niveaux.", ok: () => niveauxTotal() >= 200 },
  {
    t: "NIVEAU PARTOUT",
    d: "Un niveau sur chaque bâtiment.",
    ok: () => UP.every((u) => S.niveaux[u.id] >= 1),
  },
  { t: "ARMURERIE", d: "Achète 50 boosts.", ok: () => entries(S.boosts) >= 50 },
  {
    t: "TOUT LE CATALOGUE",
    d: "Achète tous les boosts.",
    ok: () => entries(S.boosts) >= BOOSTS.length,
  },
  { t: "CINÉPHILE", d: "Mets une vidéo de fond.", ok: () => S.bgop >= 0.3 && S.fondPose },
  { t: "OLVANE PLATINE", d: "Obtiens tous les autres trophées.", ok: () => trophees() >= 91 },
];

/**
 * Awards every trophy whose condition holds now, in table order, each with its own
 * notification and sound. A trophy won early in the pass already counts for the
 * later rows, so the last one comes in the very pass that completes the others.
 */
export function checkTrophies() {
  for (let i = 0; i < TROPHIES.length; i++) {
    if (S.won[i] || !TROPHIES[i].ok()) continue;
    S.won[i] = true;
    screen.toast("TROPHÉE " + String(i + 1).padStart(2, "0"), TROPHIES[i].t);
    screen.sound("trophy");
    if (play.view === "tr") screen.build();
  }
}

// The guided tour of a new player: five steps, two of which wait for the player to
// act (five clicks, one purchase). The screen draws the card and the spotlight;
// which step shows and when its button opens are decided here.
import { S, play } from "./state.js";
import { screen } from "./present.js";
import { COMBO_MAX, CRIT_CHANCE, CRIT_FACTOR } from "./clicks.js";
import { PRICE_STEP } from "./formulas.js";
import { PALIERS } from "./tables.js";

/** A share as the texts write it: 0.07 is "7". @param {number} share */
const percent = (share) => Math.round(share * 100);

/**
 * A step: the element it lights, its texts, the view it opens, and what the player
 * must have done (with the button's text until then).
 * @typedef {object} TutoStep
 * @property {string} target element id
 * @property {string} titre
 * @property {string} texte
 * @property {import("./state.js").ViewName} [view]
 * @property {() => boolean} [done]
 * @property {() => string} [reste] the button's text while not done
 */

/** @type {readonly TutoStep[]} */
export const TUTO = [
  {
    target: "cardwrap",
    titre: "Clique la carte",
    texte:
      "Chaque clic rapporte de l'olvane. Enchaîne-les vite : le combo monte jusqu'à " +
      `×${COMBO_MAX}, et ${percent(CRIT_CHANCE)} % des clics sont critiques et rapportent ×${CRIT_FACTOR}.`,
    done: () => S.clicks >= 5,
    reste: () => `${Math.max(0, 5 - S.clicks)} CLIC(S)`,
  },
  {
    target: "lmid",
    titre: "Tes compteurs",
    texte:
      "Ton olvane en gros, puis ce que rapporte un clic et ce que tu gagnes par seconde sans rien faire. Le badge en haut est ton rang : il monte avec l'olvane gagnée depuis le début.",
  },
  {
    target: "list",
    titre: "Achète ta première amélioration",
    texte:
      `Regard froid produit tout seul. Chaque achat le rend ${percent(PRICE_STEP)} % plus cher. ` +
      `À ${PALIERS.slice(0, 3).join(", ")} exemplaires, sa production double d'un coup.`,
    view: "up",
    done: () => S.bought >= 1,
    reste: () => "1 ACHAT",
  },
  {
    target: "tabs",
    titre: "Les onglets",
    texte:
      "BOOSTS double la production d'un bâtiment, achat unique. SUCRE donne un bonus définitif toutes les heures réelles. BATTLE mise ton olvane sur un duel de clics. FONDS met tes propres vidéos derrière le jeu.",
  },
  {
    target: "cardwrap",
    titre: "Garde l'œil ouvert",
    texte:
      "Une pièce de Midas traverse l'écran toutes les quelques minutes : clique dessus pour un gros bonus. Des parasites apparaissent aussi et dévorent ta production, crève-les pour récupérer le triple.",
  },
];

/** The step shown, or -1 while the tour is not running. */
export const tuto = { step: -1 };

/** The step shown, if any. */
export const currentStep = () => TUTO[tuto.step];

/**
 * The main button of the step shown: open once the step is done, and its text.
 * @returns {{ ready: boolean, text: string } | null}
 */
export function tutoButton() {
  const step = currentStep();
  if (!step) return null;
  const ready = !step.done || step.done();
  if (!ready) return { ready, text: step.reste?.() ?? "" };
  return { ready, text: tuto.step === TUTO.length - 1 ? "JOUER" : "SUIVANT" };
}

/** @param {number} i the step to show, 0-based; past the last one the tour ends */
export function tutoGo(i) {
  tuto.step = i;
  const step = TUTO[i];
  if (!step) {
    finTuto();
    return;
  }
  if (step.view && step.view !== play.view) screen.showView(step.view);
  screen.showTuto(i);
  screen.majTuto();
  screen.placeTuto();
  screen.sound("tutoStep");
}

export function finTuto() {
  tuto.step = -1;
  S.tuto = true;
  screen.hideTuto();
}

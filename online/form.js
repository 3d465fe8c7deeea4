// The sign-in form: shown at launch to a player who has neither signed in nor chosen
// to play without an account, and from the leaderboard tab. It closes only by a
// sign-in or by "jouer sans compte".
import { store } from "../game/store.js";
import { screen } from "../game/present.js";
import { byId, setText } from "../ui/screen/dom.js";
import { closeDialog, openDialog } from "../ui/screen/focus.js";
import { connexion } from "./connexion.js";
import { OFFLINE_KEY } from "./session.js";
import { SITE_NAME } from "./site.js";
import { synchronise } from "./sync.js";

export const WRONG_CREDENTIALS = "Identifiant ou mot de passe incorrect.";
const SUBMIT = "SE CONNECTER";
const SUBMITTING = "CONNEXION…";

/** @param {string} id */
const input = (id) => /** @type {HTMLInputElement} */ (byId(id));
const button = () => /** @type {HTMLButtonElement} */ (byId("cnxok"));

/** Shows the form; Tab stays in it until it closes. */
export function montreConnexion() {
  byId("cnx").classList.add("on");
  openDialog(byId("cnx"), input("cnxid"));
}

function cache() {
  byId("cnx").classList.remove("on");
  closeDialog(byId("cnx"));
}

/** What the error line says about a failed sign-in. @param {string} message */
export const erreurConnexion = (message) =>
  message.includes("401") || message.includes("Identifiant") ? WRONG_CREDENTIALS : message;

async function soumets() {
  const ok = button();
  ok.disabled = true;
  setText(ok, SUBMITTING);
  setText(byId("cnxerr"), "");
  try {
    await connexion(input("cnxid").value.trim(), input("cnxmdp").value);
    cache();
    input("cnxmdp").value = "";
    screen.sound("signIn");
    synchronise();
    screen.paint();
  } catch (error) {
    setText(
      byId("cnxerr"),
      erreurConnexion(error instanceof Error ? error.message : String(error)),
    );
  } finally {
    ok.disabled = false;
    setText(ok, SUBMIT);
  }
}

/** Puts the site's name in the sub-heading and wires the two buttons. */
export function wireForm() {
  setText(
    byId("cnxsous"),
    `Connecte-toi avec ton compte ${SITE_NAME} : ton olvane du site arrive dans le jeu ` +
      "et ton score repart dans le classement.",
  );
  // The browser's own check keeps both fields filled; a name of spaces passes it.
  byId("cnxfields").addEventListener("submit", () => void soumets());
  byId("cnxskip").addEventListener("click", () => {
    cache();
    store(OFFLINE_KEY, "1");
  });
}

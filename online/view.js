// The leaderboard tab: an invitation to sign in, or the account box, the notes and
// one line per player. Every text from the site is set as plain text, and an avatar
// address is only ever a picture's source.
import { fmt } from "../game/formulas.js";
import { screen } from "../game/present.js";
import { el } from "../ui/screen/dom.js";
import { addBlock, noteEl, num, rowEl } from "../ui/views/blocks.js";
import { montreConnexion } from "./form.js";
import { adresseAvatar, ouvreProfil } from "./profile.js";
import { account, connecte } from "./session.js";
import { SITE_NAME } from "./site.js";
import { quitteCompte, rafraichit } from "./sync.js";

/** @typedef {import("./session.js").Entry} Entry */

export const SIGNED_OUT_NOTE =
  `Pas connecté. Avec ton compte ${SITE_NAME}, ton olvane du site arrive dans le jeu ` +
  "et ton score repart dans le classement du site.";
export const SIGNED_IN_NOTE =
  "Le score envoyé est toute l'olvane gagnée depuis le début, mise à jour toutes les 2 minutes. " +
  `C'est le classement de ${SITE_NAME} : le site et l'application comptent le même total.`;
export const LOADING = "Chargement du classement…";
export const EMPTY = "Personne dans le classement pour le moment.";

/** @param {unknown} value */
const text = (value) => (typeof value === "string" ? value : "");

/** The sentence about the player's own place, when the site gives one. @param {unknown} rang */
export const rangPhrase = (rang) => (typeof rang === "number" && rang ? ` Tu es ${rang}e.` : "");

function signedOut() {
  noteEl(SIGNED_OUT_NOTE);
  const row = rowEl(
    "",
    `Se connecter à ${SITE_NAME}`,
    "pseudo ou e-mail et mot de passe",
    "OUVRIR",
  );
  row.addEventListener("click", () => montreConnexion());
}

/** The account name and the sign-out button. @param {() => void} rebuild */
function accountBox(rebuild) {
  const name = /** @type {HTMLInputElement} */ (el("input"));
  Object.assign(name, { type: "text", value: account.compte, disabled: true });
  const out = /** @type {HTMLButtonElement} */ (
    el("button", { text: "DÉCONNEXION", type: "button" })
  );
  out.addEventListener("click", async () => {
    out.disabled = true;
    await quitteCompte();
    screen.sound("signOut");
    rebuild();
  });
  addBlock(el("div", { id: "pseudo" }, name, out));
}

/**
 * One player's line: position, avatar, name, total and "VOIR".
 * @param {Entry} entry
 * @param {number} index place in the leaderboard, from 0
 */
export function rangEl(entry, index) {
  const username = text(entry.username);
  const avatar = /** @type {HTMLImageElement} */ (el("img", { cls: "av" }));
  avatar.alt = "";
  const source = adresseAvatar(entry.avatarUrl);
  if (source) {
    avatar.addEventListener("error", () => avatar.removeAttribute("src"), { once: true });
    avatar.src = source;
  }
  const total = typeof entry.total === "number" ? entry.total : 0;
  const line = el(
    "button",
    { cls: "tr rang", type: "button" },
    el("span", { cls: "pos", text: num(index + 1) }),
    avatar,
    el(
      "span",
      { cls: "tx" },
      el("span", { cls: "t", text: text(entry.displayName) || username }),
      el("span", { cls: "d", text: `${fmt(total)} d'olvane · olvane/${username}` }),
    ),
    el("span", { cls: "voir", text: "VOIR" }),
  );
  line.classList.toggle("moi", username !== "" && username === account.compte);
  line.addEventListener("click", () => {
    screen.sound("leaderboardRow");
    ouvreProfil(username);
  });
  return addBlock(line);
}

/** @param {() => void} rebuild */
function signedIn(rebuild) {
  accountBox(rebuild);
  noteEl(SIGNED_IN_NOTE + rangPhrase(account.clt?.rang));
  if (account.cltErr) noteEl(`Erreur du serveur : ${account.cltErr}`);
  const clt = account.clt;
  if (!clt) noteEl(LOADING);
  else if (clt.top.length === 0) noteEl(EMPTY);
  else clt.top.forEach(rangEl);
  rafraichit();
}

/** @param {() => void} rebuild */
export function build(rebuild) {
  if (connecte()) signedIn(rebuild);
  else signedOut();
}

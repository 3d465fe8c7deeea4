// Sign-in, with the one-time credit of the olvane that the site's account holds
// beyond the game's own lifetime total. When the account keeps a game this one does
// not carry on from, the player first chooses which plays on; a game loaded from
// the site already holds what the site counted, and is credited nothing.
import { earn, lifetime } from "../game/state.js";
import { fmt } from "../game/formulas.js";
import { saveState } from "../game/save.js";
import { screen } from "../game/present.js";
import { api } from "./api.js";
import { choixALaConnexion } from "./saves.js";
import { retiensSession } from "./session.js";
import { SITE_NAME } from "./site.js";

/** An answer without a token would leave a player signed in with nothing to show. */
export const NO_TOKEN = "réponse du site sans jeton";

/**
 * How much the site's lifetime total is above the game's, in whole olvane; 0 when
 * it is not above, or not a number. The game never lowers its totals to the site's.
 * @param {unknown} siteTotal
 */
export function ecart(siteTotal) {
  if (typeof siteTotal !== "number" || !Number.isFinite(siteTotal)) return 0;
  return Math.max(0, Math.floor(siteTotal) - Math.floor(lifetime()));
}

/**
 * Signs in, settles which game plays on, credits the site's progress, saves the
 * record and yields the answer.
 * Fails with the client's message.
 * @param {string} identifiant pseudo or e-mail, trimmed by the form
 * @param {string} motDePasse as typed
 */
export async function connexion(identifiant, motDePasse) {
  const answer = /** @type {{ token?: unknown, username?: unknown, total?: unknown } | null} */ (
    await api("/api/app/login", {
      method: "POST",
      body: JSON.stringify({ username: identifiant, password: motDePasse }),
    })
  );
  if (typeof answer?.token !== "string" || answer.token === "") throw new Error(NO_TOKEN);
  retiensSession(answer.token, typeof answer.username === "string" ? answer.username : "");
  if (!(await choixALaConnexion())) return answer;
  const gap = ecart(answer.total);
  if (gap > 0) {
    earn(gap);
    screen.toast("COMPTE RETROUVÉ", `+${fmt(gap)} d'olvane venue de ${SITE_NAME}`);
  }
  saveState();
  return answer;
}

// Who is signed in, and the leaderboard kept for them. Signed in means a token is
// held; the token and the account name live in local storage so that the next start
// finds them, and nothing else of the account does.
import { store } from "../game/store.js";

export const TOKEN_KEY = "olvaneJeton";
export const ACCOUNT_KEY = "olvaneCompte";
export const OFFLINE_KEY = "olvaneHorsLigne";

/**
 * @typedef {object} Entry one player of the leaderboard, as the site sends it
 * @property {unknown} username
 * @property {unknown} [displayName]
 * @property {unknown} [avatarUrl]
 * @property {unknown} total
 */

/**
 * @typedef {object} Leaderboard
 * @property {Entry[]} top best first
 * @property {unknown} [rang] the signed-in player's position
 */

/**
 * @typedef {object} Account
 * @property {string} jeton bearer token, empty when signed out
 * @property {string} compte account name as the site spells it, empty when signed out
 * @property {Leaderboard | null} clt the last leaderboard read
 * @property {string} cltErr the last failure of a post or a read, until the next success
 * @property {boolean} cltCharge a leaderboard read is in flight
 * @property {number} cltAt wall clock when the last read ended, 0 for never
 */

/** @type {Account} */
export const account = { jeton: "", compte: "", clt: null, cltErr: "", cltCharge: false, cltAt: 0 };

/** Picks up the sign-in kept by the last run. */
export function chargeSession() {
  account.jeton = store(TOKEN_KEY) ?? "";
  account.compte = store(ACCOUNT_KEY) ?? "";
}

export const connecte = () => account.jeton !== "";

/** @param {string} jeton @param {string} compte */
export function retiensSession(jeton, compte) {
  account.jeton = jeton;
  account.compte = compte;
  store(TOKEN_KEY, jeton);
  store(ACCOUNT_KEY, compte);
}

/** Forgets the sign-in and its leaderboard here; the site is not told. */
export function deconnecte() {
  account.jeton = "";
  account.compte = "";
  store(TOKEN_KEY, null);
  store(ACCOUNT_KEY, null);
  account.clt = null;
  account.cltAt = 0;
}

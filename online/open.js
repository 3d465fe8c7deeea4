// Opening a player's profile page: in the player's own browser from the desktop
// window, in a new tab that cannot reach back into the game from a browser.
import { adresseProfil } from "./profile.js";

/** @param {string} username */
export function ouvreProfil(username) {
  window.open(adresseProfil(username), "_blank", "noopener");
}

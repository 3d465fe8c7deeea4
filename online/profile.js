// Addresses on the site built from a leaderboard entry. A profile address is always
// built from the account name, never taken from the site; an avatar address is only
// ever used as a picture's source.
import { host } from "../game/host.js";
import { API_URL } from "./site.js";

/**
 * The player's page on the site: the name percent-encoded as one path segment,
 * so a slash or a dot in it can never reach another page.
 * @param {string} username
 */
export const adresseProfil = (username) => `${API_URL}/${encodeURIComponent(username)}`;

/**
 * Where an avatar is fetched from: an absolute address (lower-case "http:" or
 * "https:") as it is, anything else as a path on the site; none when empty.
 * @param {unknown} avatarUrl
 */
export function adresseAvatar(avatarUrl) {
  if (typeof avatarUrl !== "string" || avatarUrl === "") return "";
  if (avatarUrl.startsWith("http:") || avatarUrl.startsWith("https:")) return avatarUrl;
  return API_URL + avatarUrl;
}

/**
 * Opens a player's page: in the desktop's browser from the program, in a new tab
 * that cannot reach back into the game from a browser.
 * @param {string} username
 */
export function ouvreProfil(username) {
  host.openAddress(adresseProfil(username));
}

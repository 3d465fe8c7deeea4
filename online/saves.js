// The game kept on the account site while signed in. It is sent when it changed, at
// most as often as the score, and after a sign-in. The site takes a game only when
// it carries on from the site's latest save (`S.siteSave`); any other (a second
// machine that played too, a game started over) is answered with the latest, and
// the player chooses between the two, side by side. The one not chosen stays among
// the site's kept versions, or among this machine's copies.
import { S, lifetime } from "../game/state.js";
import { platform } from "../game/platform.js";
import { replaceGame, saveState } from "../game/save.js";
import { summarizeThisGame, summaryOf } from "../game/summary.js";
import { SiteError, api } from "./api.js";
import { choisisPartie } from "./choice.js";
import { thisDevice } from "./device.js";
import { connecte } from "./session.js";

export const SAVE_PATH = "/api/app/save";
export const VERSIONS_PATH = "/api/app/saves";
export const BEFORE_SITE_GAME = "avant la partie du site";

/**
 * A save as the site describes it.
 * @typedef {object} Version
 * @property {number} id
 * @property {number} savedAt ms
 * @property {string} device
 * @property {import("../game/summary.js").Summary} summary
 */

/** @param {unknown} sent @returns {Version | null} */
export function versionOf(sent) {
  const read = /** @type {Record<string, unknown> | null} */ (
    typeof sent === "object" && sent ? sent : null
  );
  if (!read || typeof read.id !== "number" || !Number.isSafeInteger(read.id)) return null;
  return {
    id: read.id,
    savedAt: typeof read.savedAt === "number" ? read.savedAt : 0,
    device: typeof read.device === "string" ? read.device : "",
    summary: summaryOf(read.summary),
  };
}

/** The record as sent and compared: without its save time, which moves every save. */
const content = () => JSON.stringify({ ...S, at: 0 });

/** This machine's game as the choice shows it. */
const thisGame = () => ({ summary: summarizeThisGame(), device: thisDevice(), savedAt: S.at });

/** What the site last took from this game, to send only what changed. */
let lastTaken = "";
/** An upload or a choice is under way: nothing else is sent until it ends. */
let busy = false;

/**
 * Sends the game as carrying on from `basedOn`. Yields null once the site took it,
 * or the site's latest when it refused it as not carrying on from that one.
 * @param {number} basedOn
 * @returns {Promise<Version | null>}
 */
async function send(basedOn) {
  const sent = content();
  try {
    const answer = /** @type {{ id?: unknown } | undefined} */ (
      await api(SAVE_PATH, {
        method: "PUT",
        body: JSON.stringify({
          save: S,
          basedOn: basedOn || null,
          device: thisDevice(),
        }),
      })
    );
    if (typeof answer?.id === "number") {
      S.siteSave = answer.id;
      lastTaken = sent;
      saveState();
    }
    return null;
  } catch (error) {
    if (!(error instanceof SiteError) || error.status !== 409) throw error;
    const latest = versionOf(JSON.parse(error.body).latest);
    if (!latest) throw error;
    return latest;
  }
}

/**
 * Loads one of the site's saves in place of this game, which is kept among this
 * machine's copies; the page starts again on it. The loaded game carries on from
 * `newest`, the site's latest as the player saw it when choosing, so that the choice
 * is not asked again; a newer one sent meanwhile still is.
 * @param {number} id
 * @param {number} [newest]
 */
export async function reprendsVersion(id, newest = id) {
  const whole = /** @type {{ id?: unknown, save?: unknown } | undefined} */ (
    await api(`${VERSIONS_PATH}/${id}`)
  );
  const save = whole?.save;
  if (typeof save !== "object" || save === null || Array.isArray(save))
    throw new Error("sauvegarde du site illisible");
  const record = JSON.stringify({ ...save, siteSave: newest });
  if (!replaceGame(record, BEFORE_SITE_GAME, platform.reload))
    throw new Error("stockage plein : la partie du site n’a pas pu être chargée");
}

/** A game that has barely started: nothing to lose by loading another over it. */
const barelyStarted = () => !S.tuto || lifetime() === 0;

/**
 * Shows this game beside the site's and does what the player chose: send this one
 * over the site's (which the site keeps as a version), or load the site's.
 * @param {Version} latest
 * @param {boolean} newHere this machine's game has barely started
 */
async function resolve(latest, newHere) {
  let shown = latest;
  for (;;) {
    const choice = await choisisPartie(thisGame(), shown, newHere);
    if (choice === "site") return reprendsVersion(shown.id);
    const newer = await send(shown.id);
    // Another machine sent a game meanwhile: the choice is made again, against it.
    if (!newer) return;
    shown = newer;
  }
}

/**
 * Sends the game if it changed since the site last took it. Never fails outwards:
 * a failure waits for the next turn.
 */
export async function envoieSauvegarde() {
  if (!connecte() || busy || content() === lastTaken) return;
  busy = true;
  try {
    const latest = await send(S.siteSave);
    if (latest) await resolve(latest, barelyStarted());
  } catch (error) {
    console.warn("Sauvegarde non envoyée :", error instanceof Error ? error.message : error);
  } finally {
    busy = false;
  }
}

/**
 * Right after a sign-in: when the account has a save this game does not carry on
 * from, the player chooses between the two. Yields whether this game stays, the
 * one the sign-in credit may then add to; false when the site's is loading.
 */
export async function choixALaConnexion() {
  let latest;
  try {
    latest = versionOf(await api(SAVE_PATH));
  } catch {
    // Without an answer, the next upload asks the same question.
    return true;
  }
  if (!latest) {
    // A game that carried on from another account's save starts this one's.
    S.siteSave = 0;
    return true;
  }
  if (latest.id === S.siteSave) return true;
  busy = true;
  try {
    const choice = await choisisPartie(thisGame(), latest, barelyStarted());
    if (choice === "site") {
      try {
        await reprendsVersion(latest.id);
        return false;
      } catch (error) {
        // This game plays on; the next upload offers the choice again.
        console.warn(
          "Partie du site non chargée :",
          error instanceof Error ? error.message : error,
        );
        return true;
      }
    }
    // The site's game stays as a kept version; this one carries on from it.
    S.siteSave = latest.id;
    return true;
  } finally {
    busy = false;
  }
}

/** The site's kept versions, newest first. @returns {Promise<Version[]>} */
export async function versionsDuSite() {
  const answer = /** @type {{ saves?: unknown } | undefined} */ (await api(VERSIONS_PATH));
  const list = Array.isArray(answer?.saves) ? answer.saves : [];
  return list.map(versionOf).filter((v) => v !== null);
}

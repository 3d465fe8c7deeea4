// The score sent to the site and the leaderboard read from it, while signed in.
// Neither ever fails outwards: a failure is kept in `cltErr` for the leaderboard tab.
import { S, lifetime, play } from "../game/state.js";
import { platform } from "../game/platform.js";
import { screen } from "../game/present.js";
import { api } from "./api.js";
import { envoieSauvegarde } from "./saves.js";
import { account, connecte, deconnecte } from "./session.js";

export const SCORE_PATH = "/api/app/clicker";
/** The step of the site’s post cap, and well under its posts a minute (a site test reads this line). */
export const POST_EVERY_MS = 120_000;
/** A leaderboard older than this is read again when its tab is built. */
export const FRESH_MS = 20_000;
/** The site sends its hundred best; a longer list is not one the game shows (a site test reads this line). */
export const TOP_SIZE = 100;

/** @param {unknown} error */
const messageOf = (error) => (error instanceof Error ? error.message : String(error));

/** What the game reports: its lifetime total, and the last site reset it has seen. */
export function scoreBody() {
  return {
    total: Math.floor(lifetime()),
    seenReset: Number.isFinite(S.seenReset) ? S.seenReset : 0,
  };
}

export async function posteScore() {
  if (!connecte()) return;
  try {
    const answer = /** @type {{ resetAt?: unknown } | undefined} */ (
      await api(SCORE_PATH, { method: "POST", body: JSON.stringify(scoreBody()) })
    );
    const resetAt = answer?.resetAt;
    // The moment is only echoed back; a value that is not a number would not survive
    // the record's load rules anyway.
    if (typeof resetAt === "number" && Number.isFinite(resetAt) && resetAt !== 0)
      S.seenReset = resetAt;
    account.cltErr = "";
  } catch (error) {
    account.cltErr = messageOf(error);
  }
}

/**
 * The answer as the tab reads it: a missing or malformed `top` shows as an empty
 * leaderboard rather than breaking the tab, and a hostile one of thousands of
 * lines shows only its first hundred.
 * @param {unknown} answer
 * @returns {import("./session.js").Leaderboard}
 */
function leaderboardOf(answer) {
  const read = /** @type {{ top?: unknown, rang?: unknown } | null | undefined} */ (answer);
  const top = Array.isArray(read?.top) ? read.top : [];
  const players = top.slice(0, TOP_SIZE).filter((e) => typeof e === "object" && e !== null);
  return { top: players, rang: read?.rang };
}

export async function litClassement() {
  if (!connecte() || account.cltCharge) return;
  account.cltCharge = true;
  try {
    account.clt = leaderboardOf(await api(SCORE_PATH));
    account.cltErr = "";
  } catch (error) {
    account.cltErr = messageOf(error);
  }
  account.cltCharge = false;
  // Also after a failure, so that a failing site cannot turn into a stream of reads.
  account.cltAt = platform.wall();
  if (play.view === "clt") screen.build();
}

/** Reads the leaderboard again if the last read is older than the freshness rule. */
export function rafraichit() {
  if (platform.wall() - account.cltAt > FRESH_MS) void litClassement();
}

/** Tells the site the token is done with, whatever it answers, then signs out here. */
export async function quitteCompte() {
  await api(SCORE_PATH, { method: "DELETE" }).catch(() => {});
  deconnecte();
}

/**
 * Posts now, sends the game and reads the leaderboard: at launch when signed in,
 * and after a sign-in.
 */
export function synchronise() {
  void posteScore();
  void envoieSauvegarde();
  void litClassement();
}

/** Posts and sends the game every two minutes from now on, while someone is signed in then. */
export function lanceSynchro() {
  const tick = () => {
    void posteScore();
    void envoieSauvegarde();
    platform.later(tick, POST_EVERY_MS);
  };
  platform.later(tick, POST_EVERY_MS);
}

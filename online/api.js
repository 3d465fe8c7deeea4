// The page's one client for the account site. Every call carries the JSON content
// type and, while signed in, the bearer token; it gives up after 8 s where the
// browser can abort on time, and a 401 to a request made with the token signs out.
// A request that never reached an answer fails with one of two French sentences,
// never with the engine's own English, which differs from browser to browser.
import { API_URL } from "./site.js";
import { account, deconnecte } from "./session.js";

export const LIMIT_MS = 8000;
export const SESSION_EXPIRED = "session expiree, reconnecte-toi";
export const NO_ANSWER = `Le site n’a pas répondu en ${LIMIT_MS / 1000} s. Réessaie plus tard.`;
export const UNREACHABLE = "Impossible de joindre le site. Vérifie ta connexion.";
/** How much of an error answer's body its message quotes. */
const BODY_QUOTE = 140;

/** @typedef {(address: string, init: RequestInit) => Promise<Response>} Fetch */

/** @type {{ fetch: Fetch }} */
const transport = { fetch: (address, init) => fetch(address, init) };

/** Swaps the transport, for the client's unit tests. @param {Fetch} fetcher */
export function useFetch(fetcher) {
  transport.fetch = fetcher;
}

/**
 * @typedef {object} CallOptions
 * @property {"GET" | "POST" | "PUT" | "DELETE"} [method]
 * @property {string} [body] a JSON text
 * @property {Record<string, string>} [headers] added last, over the two of every call
 */

/** A call the site answered with an error status; `body` is what it said. */
export class SiteError extends Error {
  /** @param {number} status @param {string} body */
  constructor(status, body) {
    super(`HTTP ${status} ${[...body].slice(0, BODY_QUOTE).join("")}`);
    this.status = status;
    this.body = body;
  }
}

/** @param {unknown} error */
const messageOf = (error) => (error instanceof Error ? error.message : String(error));

/**
 * Sends one request to the site and yields its decoded JSON answer, or undefined
 * for 204. Fails with an Error whose message is the text the player may read, a
 * `SiteError` when the site answered with an error status.
 * @param {string} chemin path beginning with "/"
 * @param {CallOptions} [options]
 * @returns {Promise<unknown>}
 */
export async function api(chemin, options = {}) {
  const jeton = account.jeton;
  /** @type {Record<string, string>} */
  const headers = { "Content-Type": "application/json" };
  if (jeton) headers.Authorization = `Bearer ${jeton}`;
  /** @type {RequestInit} */
  const init = {
    method: options.method ?? "GET",
    headers: { ...headers, ...options.headers },
    body: options.body,
    signal: globalThis.AbortSignal?.timeout?.(LIMIT_MS),
  };
  /** @type {Response} */
  let answer;
  try {
    answer = await transport.fetch(API_URL + chemin, init);
  } catch (error) {
    // Only the time limit aborts a call: engines report it as a TimeoutError, or as
    // a plain AbortError (WebKitGTK). Anything else is the transport.
    const name = /** @type {{ name?: unknown } | null} */ (error)?.name;
    const timedOut = name === "TimeoutError" || name === "AbortError";
    throw new Error(timedOut ? NO_ANSWER : UNREACHABLE);
  }
  if (answer.status === 401 && jeton) {
    // A late answer for a token already replaced by a new sign-in leaves that one be.
    if (account.jeton === jeton) deconnecte();
    throw new Error(SESSION_EXPIRED);
  }
  if (!answer.ok) {
    throw new SiteError(answer.status, await answer.text().catch(() => ""));
  }
  if (answer.status === 204) return undefined;
  try {
    return await answer.json();
  } catch (error) {
    throw new Error(messageOf(error));
  }
}

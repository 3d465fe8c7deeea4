// Shared by the account client's unit tests: a transport that records each request
// and answers from a queue, on the rules' stand-ins for storage, clock and screen.
import { useFetch } from "./api.js";
import { account } from "./session.js";
import { fakePlatform, freshGame, recordScreen } from "../game/testing.js";

/**
 * @typedef {object} Sent one request as the transport saw it
 * @property {string} address
 * @property {string} method
 * @property {Record<string, string>} headers
 * @property {string | undefined} body
 * @property {AbortSignal | null | undefined} signal
 */

/**
 * An answer: a status with a body, an Error the transport throws, or a promise the
 * test settles itself.
 * @typedef {{ status: number, body?: string } | Error | Promise<Response>} Reply
 */

/**
 * Routes the client's requests to a queue of replies (then 200 with "{}").
 * @param {...Reply} replies
 */
export function siteReplies(...replies) {
  /** @type {Sent[]} */
  const sent = [];
  useFetch(async (address, init) => {
    sent.push({
      address,
      method: init.method ?? "GET",
      headers: /** @type {Record<string, string>} */ (init.headers),
      body: /** @type {string | undefined} */ (init.body),
      signal: init.signal,
    });
    const reply = replies.shift() ?? { status: 200, body: "{}" };
    if (reply instanceof Error) throw reply;
    if (reply instanceof Promise) return reply;
    return new Response(reply.status === 204 ? null : (reply.body ?? ""), {
      status: reply.status,
    });
  });
  return sent;
}

/**
 * A new game, signed in or not, with the leaderboard cache empty.
 * @param {{ jeton?: string, compte?: string, record?: object }} [options]
 */
export function onlineGame({ jeton = "", compte = "", record } = {}) {
  const fake = fakePlatform();
  const storage = freshGame(record, fake.clock.wall);
  const shown = recordScreen();
  Object.assign(account, { jeton, compte, clt: null, cltErr: "", cltCharge: false, cltAt: 0 });
  if (jeton) storage.setItem("olvaneJeton", jeton);
  if (compte) storage.setItem("olvaneCompte", compte);
  return { fake, storage, shown };
}

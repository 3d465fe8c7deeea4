// A game summed up as a short list of facts, the same in every place games are set
// side by side: the choice between this machine's game and the site's, a copy or a
// version before it is taken back, an imported text before it is loaded.
import { fmt } from "../../game/formulas.js";
import { rankOf } from "../../game/summary.js";
import { el } from "../screen/dom.js";

/**
 * @typedef {object} Described a game and where it comes from
 * @property {import("../../game/summary.js").Summary} summary
 * @property {number} savedAt when it was saved, ms; 0 for unknown
 * @property {string} device where it was played; empty when it does not matter
 */

/** @param {number} ms */
export const when = (ms) =>
  ms > 0
    ? new Date(ms).toLocaleString("fr-FR", { dateStyle: "short", timeStyle: "short" })
    : "jamais";

/** @param {Described} game @returns {[string, string][]} */
export function facts({ summary, savedAt, device }) {
  /** @type {[string, string][]} */
  const list = [
    ["Rang", rankOf(summary)],
    ["Olvane gagnée en tout", fmt(summary.earned)],
    ["Réputation", fmt(summary.rep)],
    ["Renaissances", fmt(summary.rebirths)],
    ["Trophées", fmt(summary.trophies)],
    ["Duels gagnés", fmt(summary.duelsWon)],
    ["Dernière partie", when(summary.playedAt || savedAt)],
  ];
  if (device) list.push(["Appareil", device]);
  return list;
}

/** One line for a list of saves. @param {Described} game */
export const shortLine = ({ summary }) =>
  `${rankOf(summary)} · ${fmt(summary.earned)} olvane · ${fmt(summary.trophies)} trophées`;

/**
 * A column: its heading, the facts as a description list, and what goes under.
 * @param {string} id
 * @param {string} heading
 * @param {Described} game
 * @param {...Node} under
 */
export function column(id, heading, game, ...under) {
  const list = el("dl", { cls: "faits" });
  for (const [name, value] of facts(game)) {
    list.append(el("dt", { text: name }), el("dd", { text: value }));
  }
  return el(
    "section",
    { id, cls: "partie", attrs: { "aria-labelledby": `${id}-h` } },
    el("h3", { id: `${id}-h`, text: heading }),
    list,
    ...under,
  );
}

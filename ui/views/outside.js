// The texts outside the list that follow the game: the stats and the reputation and
// sugar lines of the left column, the strip's meta line, the tab badges and the
// halo's pulse.
import { BOOSTS } from "../../game/tables.js";
import { S } from "../../game/state.js";
import {
  REP_PERCENT,
  cps,
  cpsNet,
  dispo,
  fmt,
  nombre,
  per,
  rank,
  trophees,
} from "../../game/formulas.js";
import { TROPHIES } from "../../game/trophies.js";
import { byId, setText } from "../screen/dom.js";

/** The halo's pulse period in seconds: faster as production grows. @param {number} rate */
export const pulse = (rate) => Math.max(0.6, 3 - 0.25 * Math.log10(rate + 1));

/** @type {{ [id: string]: HTMLElement }} */
const outside = {};

function outsideTexts() {
  if (!outside.perclick) {
    for (const id of [
      "perclick",
      "persec",
      "repline",
      "sucreline",
      "trcount",
      "chromemeta",
      "bocount",
      "sucount",
    ])
      outside[id] = byId(id);
  }
  return outside;
}

let lastPulse = "";

export function paintOutside() {
  const o = outsideTexts();
  const net = cpsNet();
  const bank = fmt(S.olvane);
  setText(o.perclick, fmt(per()));
  setText(o.persec, fmt(net));
  setText(
    o.repline,
    S.rep ? `${nombre(S.rep)} de réputation · +${nombre(S.rep * REP_PERCENT)} % de production` : "",
  );
  setText(o.sucreline, S.sucre ? `${nombre(S.sucre)} sucre(s) d'olvane à dépenser` : "");
  setText(o.trcount, `${trophees()}/${TROPHIES.length}`);
  setText(o.chromemeta, `${rank()[1]} · ${bank} d'olvane · ${fmt(net)}/sec`);
  const offered = BOOSTS.filter(dispo).length;
  setText(o.bocount, offered ? String(offered) : "");
  setText(o.sucount, S.sucre ? nombre(S.sucre) : "");
  const period = `${pulse(cps()).toFixed(3)}s`;
  if (period !== lastPulse) {
    lastPulse = period;
    document.documentElement.style.setProperty("--pulse", period);
  }
}

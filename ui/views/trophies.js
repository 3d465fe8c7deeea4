// Trophies: the title of one not yet won stays hidden, its description never does.
import { S } from "../../game/state.js";
import { TROPHIES } from "../../game/trophies.js";
import { lineEl, num } from "./blocks.js";

export function build() {
  TROPHIES.forEach((trophy, i) => {
    const won = Boolean(S.won[i]);
    const line = lineEl(i, num(i + 1), won ? trophy.t : "???", trophy.d);
    if (won) line.classList.add("won");
  });
}

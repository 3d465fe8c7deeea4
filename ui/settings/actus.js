// The news line under the left column: a fresh headline every nine seconds, the old
// one fading out and the new one in. It runs for the life of the page.
import { actuAt } from "../../game/actus.js";
import { platform } from "../../game/platform.js";
import { byId, setText } from "../screen/dom.js";

const EVERY_MS = 9000;
const FADE_MS = 500;

const write = () => setText(byId("actustxt"), actuAt(platform.random()));

/** One change of the line. */
export function actu() {
  const line = byId("actus");
  line.classList.add("fade");
  setTimeout(() => {
    write();
    line.classList.remove("fade");
  }, FADE_MS);
}

export function startActus() {
  write();
  setInterval(actu, EVERY_MS);
}

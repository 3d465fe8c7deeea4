// The name a save carries to tell the player's machines apart in a list: the
// program or the browser, and the system, read from the user agent.
import { host } from "../game/host.js";

/** [what the user agent holds, the name shown], first match wins. @type {[RegExp, string][]} */
const SYSTEMS = [
  [/Android/, "Android"],
  [/iPhone|iPad/, "iOS"],
  [/Windows/, "Windows"],
  [/Mac OS X/, "macOS"],
  [/CrOS/, "ChromeOS"],
  [/Linux/, "Linux"],
];
/** @type {[RegExp, string][]} */
const BROWSERS = [
  [/Firefox\//, "Firefox"],
  [/Edg\//, "Edge"],
  [/OPR\//, "Opera"],
  [/Chrom(e|ium)\//, "Chrome"],
  [/Safari\//, "Safari"],
];

/**
 * @param {string} agent
 * @param {boolean} inProgram
 */
export function deviceName(agent, inProgram) {
  const system = SYSTEMS.find(([pattern]) => pattern.test(agent))?.[1] ?? "système inconnu";
  const where = inProgram
    ? "Olvane"
    : (BROWSERS.find(([pattern]) => pattern.test(agent))?.[1] ?? "navigateur");
  return `${where} · ${system}`;
}

/** This machine's name. */
export const thisDevice = () => deviceName(globalThis.navigator?.userAgent ?? "", host.present);

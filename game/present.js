// The one seam between the rules and the screen. Rules change `S` and the play
// state, then name what happened through `screen`; every call does nothing until a
// screen attaches, so the rules run headless in Node and in the simulator.

/**
 * Sounds are named after their event; the screen owns the notes. `value` carries
 * the combo after a click, the duel presses so far, or on/off for toggles.
 * @typedef {"click" | "crit" | "duelClick" | "duelWon" | "duelLost" | "goldShows" |
 *   "goldCaught" | "buffEnded" | "paraPopped" | "buildingBought" | "boostBought" |
 *   "levelBought" | "skinBought" | "rebirth" | "trophy" | "newRank" | "bgChosen" |
 *   "signIn" | "signOut" | "leaderboardRow" | "updateFound" | "tab" | "bulk" |
 *   "soundOn" | "bgSound" | "panel" | "tutoStep"} SoundName
 */

/**
 * @typedef {object} Parasite a living parasite; x and y are its left and top edges
 * @property {number} eaten olvane eaten so far
 * @property {number} x
 * @property {number} y
 * @property {number} dx lunge toward the card, px
 * @property {number} dy
 * @property {number} cycle lunge cycle, s
 * @property {number} delay start delay, s
 */

/**
 * @typedef {object} Screen
 * @property {() => void} paint refresh the texts and states of the current list
 * @property {() => void} build rebuild the current list
 * @property {(kind: string, text: string) => void} toast notification: heading, text
 * @property {(h: string, p: string, b: string) => void} popup the modal popup
 * @property {(x: number, y: number, text: string, cls?: "" | "crit" | "or") => void} pop
 * @property {(x: number, y: number, n: number, couleur?: string) => void} sparks
 * @property {(name: SoundName, value?: number) => void} sound
 * @property {() => void} live per-frame displays: combo, big counter, rank badge
 * @property {() => void} cardHit restart the card's pressed look
 * @property {() => void} critRing restart the critical ring
 * @property {() => void} flash flash the whole screen once (new rank)
 * @property {(id: string, sparks?: number) => void} rowFlash flash a list row (a building or
 *   boost id); with sparks, burst that many from 26 px right of its left edge, mid-height
 * @property {() => void} applySkin paint the card with the equipped appearance
 * @property {() => void} semeBraises seed the card's embers, once at start
 * @property {(left: number, top: number, dx: number, dy: number) => void} showGold
 * @property {() => void} hideGold
 * @property {(text: string) => void} showBuff the bonus banner with its text
 * @property {() => void} hideBuff
 * @property {(p: Parasite) => void} addPara
 * @property {(p: Parasite) => void} removePara
 * @property {(on: boolean) => void} ronge the card's gnawed state
 * @property {(name: string) => void} showDuel the duel box, opponent name in capitals
 * @property {(left: number, me: number, foe: number, m: number) => void} duelFrame
 * @property {(won: boolean, text: string) => void} duelResult
 * @property {() => void} hideDuel
 * @property {(rank: number, force?: boolean) => void} setBg background video of a rank
 * @property {() => void} playBg ask the background video to play again
 * @property {() => void} appliqueBgSon the background's sound setting, on the video and its button
 * @property {() => void} reglages the settings buttons' texts and the background's opacity
 * @property {() => void} majPanneau the right-hand panel shown or hidden, as `S.solo` says
 * @property {(view: import("./state.js").ViewName) => void} showView switch the list as
 *   its tab would
 * @property {(step: number) => void} showTuto the tutorial's card and spotlight for a step
 * @property {() => void} hideTuto
 * @property {() => void} majTuto the tutorial's button
 * @property {() => void} placeTuto put the tutorial's card and spotlight by their target
 * @property {() => { width: number, height: number }} viewport visible area, px
 * @property {() => { left: number, top: number, width: number, height: number }} cardRect
 */

const nothing = () => {};

/** @type {Screen} */
export const screen = {
  paint: nothing,
  build: nothing,
  toast: nothing,
  popup: nothing,
  pop: nothing,
  sparks: nothing,
  sound: nothing,
  live: nothing,
  cardHit: nothing,
  critRing: nothing,
  flash: nothing,
  rowFlash: nothing,
  applySkin: nothing,
  semeBraises: nothing,
  showGold: nothing,
  hideGold: nothing,
  showBuff: nothing,
  hideBuff: nothing,
  addPara: nothing,
  removePara: nothing,
  ronge: nothing,
  showDuel: nothing,
  duelFrame: nothing,
  duelResult: nothing,
  hideDuel: nothing,
  setBg: nothing,
  playBg: nothing,
  appliqueBgSon: nothing,
  reglages: nothing,
  majPanneau: nothing,
  showView: nothing,
  showTuto: nothing,
  hideTuto: nothing,
  majTuto: nothing,
  placeTuto: nothing,
  // A headless game plays in the reference window with the card at its usual place.
  viewport: () => ({ width: 1360, height: 860 }),
  cardRect: () => ({ left: 150, top: 420, width: 260, height: 260 }),
};

/** @param {Partial<Screen>} implementation */
export function attachScreen(implementation) {
  Object.assign(screen, implementation);
}

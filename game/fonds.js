// A video picked for a rank: the game remembers that one was chosen (a trophy reads
// it) and says so, even when the database lost the file.
import { S } from "./state.js";
import { RANKS } from "./tables.js";
import { screen } from "./present.js";

/** @param {number} i the rank the video was picked for */
export function fondPose(i) {
  S.fondPose = true;
  screen.toast("FOND POSÉ", RANKS[i][1]);
  screen.sound("bgChosen");
}

// Plays the game's simulator and samples the lifetime total the game would post
// every two minutes, to calibrate how much one post may raise a total on the site.
//   node site/tools/calibrate-cap.mjs [--hours 48] [--clicks 12] [--seed 1]
import { parseArgs } from "node:util";
import { simulate } from "../../tools/simulate.mjs";
import { S } from "../../game/state.js";
import { platform } from "../../game/platform.js";

const POST_MS = 120_000;

const { values } = parseArgs({
  options: {
    hours: { type: "string", default: "48" },
    clicks: { type: "string", default: "12" },
    seed: { type: "string", default: "1" },
  },
});

/** @type {number[]} */
const posted = [];
const sample = () => {
  posted.push(Math.floor(S.ever + S.total));
  platform.later(sample, POST_MS);
};
simulate({
  hours: Number(values.hours),
  seed: Number(values.seed),
  player: { clicks: Number(values.clicks) },
  setup: () => platform.later(sample, POST_MS),
});

// The largest rise of one post, as a ratio to the total before it, for totals from
// each threshold up; and the largest rise in olvane from a total below the first.
const THRESHOLDS = [1e3, 1e6, 1e9, 1e15, 1e30, 1e60, 1e100, 1e200];
const worst = THRESHOLDS.map(() => 1);
let smallGain = 0;
let overflowAt = -1;
for (let i = 1; i < posted.length; i++) {
  const [before, after] = [posted[i - 1], posted[i]];
  if (!Number.isFinite(after)) {
    overflowAt = i;
    break;
  }
  if (before < THRESHOLDS[0]) smallGain = Math.max(smallGain, after - before);
  THRESHOLDS.forEach((t, k) => {
    if (before >= t) worst[k] = Math.max(worst[k], after / before);
  });
}
console.log(
  `posts sampled: ${posted.length}, last finite total ${posted.filter(Number.isFinite).at(-1)}`,
);
if (overflowAt >= 0) console.log(`the total overflows to Infinity at post ${overflowAt}`);
console.log(`first post, two minutes into a new game: ${posted[0]}`);
console.log(`largest rise of one post from below ${THRESHOLDS[0]}: +${smallGain}`);
THRESHOLDS.forEach((t, k) =>
  console.log(`largest ratio of one post from ${t} up: x${worst[k].toFixed(2)}`),
);

// Checks that the decorations' steps do not show, for every card appearance and with
// the tour's ring: at evenly spread moments of each cycle, the window with every
// decoration where it is against the window as the held decorations leave it.
//   node tools/decoration-look.mjs [--moments 12]
// Needs the built page (scripts/build.sh) and Debian's Chromium.
import { SKINS } from "../game/tables.js";
import { startBrowser } from "../tests/page/browser.mjs";
import { openGame } from "../tests/page/game.mjs";
import { compareHeldLook } from "../tests/page/decoration-look.mjs";

const args = process.argv.slice(2);
const moments = Number(args[args.indexOf("--moments") + 1]) || 12;

const browser = await startBrowser();
let differing = 0;
const looks = [
  ...SKINS.map((skin) => ({ name: skin.name, record: { skin: skin.id }, tour: false })),
  { name: "the tour's ring", record: {}, tour: true },
];
for (const { name, record, tour } of looks) {
  const game = await openGame(browser, { record, firstStart: tour });
  if (tour) await game.run(1000); // the tour opens with its ring
  const differences = await compareHeldLook(game.page, moments);
  differing += differences.length;
  console.log(
    differences.length === 0
      ? `${name}: the same at ${moments} moments`
      : `${name}: differs ${differences.map((d) => `at moment ${d.moment} by ${d.by} levels at (${d.x}, ${d.y})`).join(", ")}`,
  );
  await game.context.close();
}
await browser.close();
if (differing > 0) process.exitCode = 1;

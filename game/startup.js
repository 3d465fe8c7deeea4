// The start-up sequence of the page, run once. Steps that belong to the screen are
// `screen` calls; account, update check, tutorial and settings join in their turn.
import { S, play, NOTHING_GATHERED } from "./state.js";
import { rank, rankIndex } from "./formulas.js";
import { platform } from "./platform.js";
import { screen } from "./present.js";
import { loadState } from "./save.js";
import { checkTrophies } from "./trophies.js";
import { gainHorsLigne } from "./offline.js";
import { frame, onVisibility, recolteSucre } from "./loop.js";
import { selfCheck } from "./selfcheck.js";
import { tutoGo } from "./tutorial.js";

export function startGame() {
  // The tables are built when their module loads, before the record.
  loadState(platform.wall());
  play.buff = null;
  play.parasites = [];
  // Before the counter and the rank are taken, so a rank reached while closed is
  // not announced and the counter starts at the credited bank.
  gainHorsLigne();
  screen.reglages();
  screen.appliqueBgSon();

  const now = platform.frame();
  play.goldAt = now + (60 + platform.random() * 120) * 1000;
  play.goldUntil = 0;
  play.paraAt = now + (90 + platform.random() * 90) * 1000;
  play.combo = 1;
  play.comboUntil = 0;
  play.gathered = NOTHING_GATHERED;
  play.feedbackAt = -Infinity;
  screen.semeBraises();

  play.duel = null;
  play.view = "up";
  play.bulk = 1;
  play.shown = S.olvane;
  play.lastRank = rank()[1];
  if (!S.tuto) platform.later(() => tutoGo(0), 800);
  screen.majPanneau();

  play.acc = 0;
  play.last = platform.frame();
  platform.watchVisibility(onVisibility);

  screen.applySkin();
  screen.setBg(rankIndex());
  // Sugar ripened and trophies earned while closed come with their notifications.
  recolteSucre();
  screen.build();
  checkTrophies();

  if (platform.hash === "#test") selfCheck();
  platform.nextFrame(frame);
}

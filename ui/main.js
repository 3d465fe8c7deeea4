// The page's entry: the rules start here; the screen attaches before this call, and
// the account and the update check join once the record is loaded; the page the
// site serves keeps its files for play without a network.
import { startGame } from "../game/startup.js";
import { startScreen } from "./attach.js";
import { startAccount } from "../online/start.js";
import { startUpdates } from "./update/banner.js";
import { keepForOffline } from "./web/app.js";

startScreen();
startGame();
startAccount();
startUpdates();
keepForOffline();

// The page's entry: the rules start here; the screen attaches before this call, and
// the account and the update check join once the record is loaded.
import { startGame } from "../game/startup.js";
import { startScreen } from "./attach.js";
import { startAccount } from "../online/start.js";
import { startUpdates } from "./update/banner.js";

startScreen();
startGame();
startAccount();
startUpdates();

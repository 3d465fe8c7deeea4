// The page's entry: the rules start here; the screen attaches before this call.
import { startGame } from "../game/startup.js";
import { startScreen } from "./attach.js";
import { startUpdates } from "./update/banner.js";

startScreen();
startGame();
startUpdates();

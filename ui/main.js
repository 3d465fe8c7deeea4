// The page's entry: runs the start-up sequence once the document is parsed.
import { loadState } from "../game/save.js";

loadState(Date.now());

// Plays the game online against the local account site: starts the site's
// development command (the address the default build talks to, with its demo
// account), then opens the game in its window, or in a browser.
//   node tools/play-online.mjs [--browser]
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import { servePage } from "./serve.mjs";

const { values } = parseArgs({ options: { browser: { type: "boolean", default: false } } });
const GAME = "build/olvane";

const site = spawn(process.execPath, ["site/tools/dev.mjs"], {
  stdio: ["ignore", "pipe", "inherit"],
});
const said = createInterface({
  input: /** @type {import("node:stream").Readable} */ (site.stdout),
});
said.on("line", (line) => console.log(line));
await new Promise((ready, failed) => {
  said.on("line", (line) => line.startsWith("demo account") && ready(line));
  site.once("exit", (code) =>
    failed(new Error(`the site stopped (${code}); scripts/build.sh first?`)),
  );
});

/** @type {(() => Promise<void>)[]} */
const closing = [];
async function stop() {
  site.kill("SIGINT");
  for (const close of closing) await close();
  process.exit(0);
}
process.on("SIGINT", stop);
process.on("SIGTERM", stop);

const display = process.env.DISPLAY || process.env.WAYLAND_DISPLAY;
if (values.browser || !display || !existsSync(GAME)) {
  if (!values.browser) console.log("No display or no desktop program here: browser mode.");
  const page = await servePage("build/page", 8080);
  closing.push(page.close);
  console.log(`Play on ${page.url}  (Ctrl+C stops the page and the site)`);
} else {
  // Closing the game's window stops the site too.
  spawn(GAME, [], { stdio: "inherit" }).once("exit", stop);
}

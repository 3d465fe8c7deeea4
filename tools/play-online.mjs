// Plays the game online against a local account site: starts `olvane-site` on the
// address the default build talks to, with a demo account whose site total the
// first sign-in credits, then opens the game in its window, or in a browser.
//   node tools/play-online.mjs [--browser]
import { execFile, spawn } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { resolve } from "node:path";
import { parseArgs } from "node:util";
import { LOCAL_SITE } from "../online/site.js";
import { servePage } from "./serve.mjs";

const { values } = parseArgs({ options: { browser: { type: "boolean", default: false } } });
const SITE = resolve("build/site/olvane-site");
const GAME = resolve("build/olvane");
const folder = resolve("build/play-online");
const database = resolve(folder, "site.db");
const DEMO = { name: "demo", password: "demo-olvane", total: 25_000 };

if (!existsSync(SITE)) {
  console.error("play-online: build/site/olvane-site is missing; run scripts/build.sh first");
  process.exit(1);
}
mkdirSync(folder, { recursive: true });
const port = new URL(LOCAL_SITE.url).port;
const site = spawn(SITE, ["serve", "--database", database, "--port", port], {
  stdio: ["ignore", "pipe", "inherit"],
});
/** @type {(() => Promise<void>)[]} */
const closing = [];
async function stop() {
  site.kill("SIGTERM");
  for (const close of closing) await close();
  process.exit(0);
}
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
await new Promise((listening, failed) => {
  site.stdout?.once("data", listening);
  site.once("exit", (code) => failed(new Error(`olvane-site stopped (${code}): is ${port} free?`)));
});

const created = await new Promise((done) => {
  const child = execFile(SITE, ["create-account", DEMO.name, "--database", database], (error) =>
    done(!error),
  );
  child.stdin?.end(`${DEMO.password}\n`);
});
if (created) {
  // Progress made elsewhere, which the game's first sign-in credits.
  const login = await fetch(`${LOCAL_SITE.url}/api/app/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ username: DEMO.name, password: DEMO.password }),
  }).then((r) => r.json());
  await fetch(`${LOCAL_SITE.url}/api/app/clicker`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${login.token}` },
    body: JSON.stringify({ total: DEMO.total, seenReset: 0 }),
  });
}
console.log(`Site ${LOCAL_SITE.name} on ${LOCAL_SITE.url} (database ${database})`);
console.log(`Demo account: "${DEMO.name}", password "${DEMO.password}"`);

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

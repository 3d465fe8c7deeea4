// The local account site for development: olvane-site on http://127.0.0.1:8787
// with a database under build/site-dev and a demo account, until Ctrl-C.
//   node site/tools/dev.mjs [--port 8787] [--https] [--releases DIR]
// With --https it serves with a test authority made in build/site-dev (its
// certificate: build/site-dev/ca.pem), for clients that are told to trust it.
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { maintain, startSite } from "../tests/e2e/harness.mjs";

export const DEMO = { name: "demo", password: "olvane-demo", email: "demo@olvane.test" };

const { values } = parseArgs({
  options: {
    port: { type: "string", default: "8787" },
    https: { type: "boolean", default: false },
    releases: { type: "string" },
  },
});
const dir = fileURLToPath(new URL("../../build/site-dev", import.meta.url));
mkdirSync(dir, { recursive: true });
const database = path.join(dir, "site.db");

const created = await maintain(
  database,
  ["create-account", DEMO.name, "--email", DEMO.email, "--display-name", "Démo"],
  `${DEMO.password}\n`,
);
if (created.code !== 0 && !/taken/.test(created.err)) throw new Error(created.err);

const site = await startSite({
  dir,
  database,
  port: Number(values.port),
  https: values.https,
  releases: values.releases,
});
console.log(`olvane-site on ${site.url} (database ${database})`);
console.log(`demo account: ${DEMO.name} or ${DEMO.email}, password ${DEMO.password}`);
if (site.caFile) console.log(`test authority: ${site.caFile}`);
console.log("Ctrl-C stops it.");
const stop = async () => {
  await site.stop();
  process.exit(0);
};
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
let printed = 0;
setInterval(() => {
  const log = site.log();
  if (log.length > 0) process.stderr.write(log.slice(printed));
  printed = log.length;
}, 500);

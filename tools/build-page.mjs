// Bundles the page's ES modules and styles into one self-contained index.html,
// with the background-video readme beside it: the folder the program embeds. The
// account site's address and name are fixed here; without them the page talks to
// the local development site.
//   node tools/build-page.mjs --out build/page [--api-url https://… --site-name …]
import { build } from "esbuild";
import { mkdir, readFile, writeFile, copyFile } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { LOCAL_SITE } from "../online/site.js";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values } = parseArgs({
  options: {
    out: { type: "string", default: "build/page" },
    "api-url": { type: "string", default: "" },
    "site-name": { type: "string", default: "" },
  },
});
const out = resolve(values.out ?? "build/page");
const site = {
  url: values["api-url"] || LOCAL_SITE.url,
  name: values["site-name"] || LOCAL_SITE.name,
};
// Paths are appended to the address as they are: it must be a bare origin.
if (!/^https?:\/\/[^/?#\s]+$/.test(site.url)) {
  console.error(
    `build-page: --api-url must be http(s)://host[:port] without a path, not "${site.url}"`,
  );
  process.exit(2);
}

const result = await build({
  entryPoints: [join(root, "ui/main.js")],
  bundle: true,
  write: false,
  outdir: out,
  format: "iife",
  target: "es2022",
  charset: "utf8",
  minifyWhitespace: true,
  minifySyntax: true,
  legalComments: "none",
  logLevel: "warning",
  define: { "globalThis.OLVANE_SITE": JSON.stringify(site) },
});

/** @param {string} ext */
const output = (ext) =>
  result.outputFiles
    .filter((file) => file.path.endsWith(ext))
    .map((file) => file.text)
    .join("");

const template = await readFile(join(root, "ui/index.html"), "utf8");
// Function replacers: the bundle may contain "$&" and similar sequences.
const page = template
  .replace("/*STYLES*/", () => output(".css").trim())
  .replace("/*SCRIPT*/", () => output(".js").trim());

await mkdir(join(out, "fonds"), { recursive: true });
await writeFile(join(out, "index.html"), page);
await copyFile(join(root, "assets/fonds/LISEZMOI.txt"), join(out, "fonds/LISEZMOI.txt"));
console.log(
  `page: ${join(out, "index.html")} (${Buffer.byteLength(page)} bytes), site ${site.url}`,
);

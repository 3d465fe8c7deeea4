// Bundles the page's ES modules and styles into one self-contained index.html,
// with the background-video readme beside it: the folder the program embeds.
//   node tools/build-page.mjs --out build/page
import { build } from "esbuild";
import { mkdir, readFile, writeFile, copyFile } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values } = parseArgs({ options: { out: { type: "string", default: "build/page" } } });
const out = resolve(values.out ?? "build/page");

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
console.log(`page: ${join(out, "index.html")} (${Buffer.byteLength(page)} bytes)`);

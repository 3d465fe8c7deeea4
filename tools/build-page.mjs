// Bundles the page's ES modules and styles into one self-contained index.html,
// with the background-video readme beside it: the folder the program embeds. The
// account site's address and name are fixed here; without them the page talks to
// the local development site.
//   node tools/build-page.mjs --out build/page [--api-url https://… --site-name …]
// With --for-site, the page the account site itself serves at /jouer/, which talks
// to the site it comes from (tools/page-for-site.mjs), with the drawn icons:
//   node tools/build-page.mjs --for-site --icons build/icons --out build/page-site [--site-name …]
import { build } from "esbuild";
import { mkdir, readFile, writeFile, copyFile } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { LOCAL_SITE } from "../online/site.js";
import { writePageForSite } from "./page-for-site.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values } = parseArgs({
  options: {
    out: { type: "string", default: "build/page" },
    "api-url": { type: "string", default: "" },
    "site-name": { type: "string", default: "" },
    "for-site": { type: "boolean", default: false },
    icons: { type: "string", default: "build/icons" },
  },
});
const forSite = values["for-site"] ?? false;
const out = resolve(values.out ?? "build/page");
const site = {
  // The site's own page calls the address it was loaded from.
  url: forSite ? "" : values["api-url"] || LOCAL_SITE.url,
  name: values["site-name"] || LOCAL_SITE.name,
};
// Paths are appended to the address as they are: it must be a bare origin.
if (!forSite && !/^https?:\/\/[^/?#\s]+$/.test(site.url)) {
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
  define: {
    "globalThis.OLVANE_SITE": JSON.stringify(site),
    "globalThis.OLVANE_WEB_APP": JSON.stringify(forSite),
  },
});

/** @param {string} ext */
const output = (ext) =>
  result.outputFiles
    .filter((file) => file.path.endsWith(ext))
    .map((file) => file.text)
    .join("");

const template = await readFile(join(root, "ui/index.html"), "utf8");
if (forSite) {
  const written = await writePageForSite({
    root,
    out,
    template,
    script: output(".js").trim(),
    styles: output(".css").trim(),
    icons: resolve(values.icons ?? "build/icons"),
  });
  console.log(
    `page for the site: ${out}, release ${written.version}, ${written.files.length} files, ` +
      `${written.compressed} bytes in brotli`,
  );
  process.exit(0);
}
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

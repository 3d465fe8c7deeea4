// The page as the account site serves it at /jouer/ (tools/build-page.mjs
// --for-site): the entry page, its script, styles, icons and web app manifest
// under names that carry their content's hash (cached for good by browsers), the
// service worker at a fixed address, and each text file beside its brotli and gzip
// forms, which the site picks by the request's Accept-Encoding.
import { build } from "esbuild";
import { createHash } from "node:crypto";
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

/** The icon sizes a phone asks of an installable app. */
export const ICON_SIZES = [192, 512];

/** @param {string | Buffer} content */
const hashOf = (content) => createHash("sha256").update(content).digest("hex").slice(0, 10);

/**
 * "name.<hash>.ext", the address of content that never changes under it.
 * @param {string} name
 * @param {string} ext
 * @param {string | Buffer} content
 */
const addressed = (name, ext, content) => `${name}.${hashOf(content)}.${ext}`;

/**
 * Reads one CSS custom property of the theme, so that the manifest's colours are
 * the page's.
 * @param {string} css
 * @param {string} name
 */
function themeValue(css, name) {
  const found = css.match(new RegExp(`${name}:\\s*([^;]+);`));
  if (!found) throw new Error(`page-for-site: the theme has no ${name}`);
  return found[1].trim();
}

/**
 * The French summary and description the desktop package shows, so that the app
 * is described once.
 * @param {string} metainfo
 */
function frenchTexts(metainfo) {
  const summary = metainfo.match(/<summary xml:lang="fr">([^<]+)<\/summary>/)?.[1];
  const description = metainfo.match(/<p xml:lang="fr">([^<]+)<\/p>/)?.[1];
  if (!summary || !description) throw new Error("page-for-site: the metainfo has no French texts");
  return { summary, description };
}

/**
 * @param {{ root: string, out: string, template: string, script: string, styles: string,
 *   icons: string }} parts the page's bundled script and styles, its HTML template,
 *   and the folder of the drawn icons (<size>.png)
 */
export async function writePageForSite({ root, out, template, script, styles, icons }) {
  /** @type {Map<string, string | Buffer>} every file of the release by name */
  const files = new Map();
  const put = (/** @type {string} */ name, /** @type {string | Buffer} */ content) => {
    files.set(name, content);
    return name;
  };

  const scriptName = put(addressed("olvane", "js", script), script);
  const stylesName = put(addressed("olvane", "css", styles), styles);
  const iconNames = [];
  for (const size of ICON_SIZES) {
    const png = await readFile(join(icons, `${size}.png`));
    iconNames.push({ size, name: put(addressed(`icone-${size}`, "png", png), png) });
  }
  const theme = await readFile(join(root, "ui/screen/theme.css"), "utf8");
  const background = themeValue(theme, "--bg");
  const { summary, description } = frenchTexts(
    await readFile(join(root, "packaging/game/fr.olvane.clicks.metainfo.xml.in"), "utf8"),
  );
  const manifest = JSON.stringify({
    id: "./",
    name: "Olvane",
    short_name: "Olvane",
    description: `${summary}. ${description}`,
    lang: "fr",
    dir: "ltr",
    start_url: "./",
    scope: "./",
    display: "standalone",
    background_color: background,
    theme_color: background,
    icons: iconNames.map(({ size, name }) => ({
      src: name,
      sizes: `${size}x${size}`,
      type: "image/png",
      purpose: "any",
    })),
  });
  const manifestName = put(addressed("olvane", "webmanifest", manifest), manifest);
  const icon = iconNames[0].name;
  const page = template
    .replace(
      '<link rel="icon" href="data:," />',
      () =>
        `<meta name="description" content="${summary}." />` +
        `<link rel="icon" href="${icon}" /><link rel="apple-touch-icon" href="${icon}" />` +
        `<link rel="manifest" href="${manifestName}" />` +
        `<link rel="stylesheet" href="${stylesName}" />`,
    )
    .replace(/<style>\s*\/\*STYLES\*\/\s*<\/style>/, "")
    .replace(
      /<script>\s*\/\*SCRIPT\*\/\s*<\/script>/,
      () => `<script src="${scriptName}"></script>`,
    );
  if (page.includes("/*STYLES*/") || page.includes("/*SCRIPT*/")) {
    throw new Error("page-for-site: the template's places for styles and script have moved");
  }
  put("index.html", page);

  // The release: the entry page as "./" (its address at /jouer/), the rest by name.
  const kept = ["./", ...[...files.keys()].filter((name) => name !== "index.html")];
  const version = hashOf([...files.values()].map((content) => hashOf(content)).join(""));
  const worker = await build({
    entryPoints: [join(root, "ui/web/sw.js")],
    bundle: true,
    write: false,
    format: "iife",
    target: "es2022",
    minifyWhitespace: true,
    minifySyntax: true,
    legalComments: "none",
    logLevel: "warning",
    define: { "globalThis.OLVANE_RELEASE": JSON.stringify({ version, files: kept }) },
  });
  put("sw.js", worker.outputFiles[0].text);

  await rm(out, { recursive: true, force: true });
  await mkdir(out, { recursive: true });
  let compressed = 0;
  for (const [name, content] of files) {
    await writeFile(join(out, name), content);
    if (name.endsWith(".png")) continue;
    const brotli = brotliCompressSync(content, {
      params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY },
    });
    await writeFile(join(out, `${name}.br`), brotli);
    await writeFile(join(out, `${name}.gz`), gzipSync(content, { level: 9 }));
    compressed += brotli.length;
  }
  return { files: [...files.keys()], version, compressed };
}

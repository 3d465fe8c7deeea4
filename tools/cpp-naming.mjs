// The naming check: clang-tidy with the project's .clang-tidy over each given .cc
// file, several at once, and only where something changed. A file whose text, every
// header it includes, compile command, clang-tidy and settings are all as they were
// at its last clean check is not checked again. The clean checks are recorded under
// BUILD_DIR/naming-checked/, so a new build folder checks everything.
//   node tools/cpp-naming.mjs BUILD_DIR FILE.cc...
import { execFile } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdir, readFile, writeFile, access } from "node:fs/promises";
import { availableParallelism } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);
const [buildArg, ...files] = process.argv.slice(2);
if (!buildArg || !files.length) {
  console.error("usage: node tools/cpp-naming.mjs BUILD_DIR FILE.cc...");
  process.exit(2);
}
const build = resolve(buildArg);
const checked = join(build, "naming-checked");

/** @typedef {{ directory: string, file: string, command?: string, arguments?: string[], output?: string }} Entry */
/** @type {Entry[]} */
const database = JSON.parse(await readFile(join(build, "compile_commands.json"), "utf8"));
const entries = new Map(database.map((entry) => [resolve(entry.directory, entry.file), entry]));

/**
 * Every file the compiler read for this entry, from the depfile the build wrote
 * beside the object; null when there is none yet.
 * @param {Entry} entry
 */
async function includedFiles(entry) {
  const words = entry.arguments ?? entry.command?.split(/\s+/) ?? [];
  const output = entry.output ?? words[words.indexOf("-o") + 1];
  if (!output) return null;
  const depfile = await readFile(resolve(entry.directory, `${output}.d`), "utf8").catch(() => null);
  if (depfile === null) return null;
  const paths = depfile
    .replace(/\\\n/g, " ")
    .replace(/^[^:]*:/, "")
    .split(/\s+/)
    .filter(Boolean)
    .map((path) => resolve(entry.directory, path));
  return [...new Set(paths)].sort();
}

/** @type {Map<string, Promise<string | null>>} */
const digests = new Map();
/** A file's hash, read once however many units include it. @param {string} path */
function fileDigest(path) {
  let digest = digests.get(path);
  if (!digest) {
    digest = readFile(path).then(
      (text) => createHash("sha256").update(text).digest("hex"),
      () => null,
    );
    digests.set(path, digest);
  }
  return digest;
}

/**
 * What the check of one file depends on, as one hash; null when it cannot be known,
 * and the file is then always checked.
 * @param {string} file
 * @param {string} toolAndSettings
 */
async function checkKey(file, toolAndSettings) {
  const entry = entries.get(resolve(file));
  const included = entry && (await includedFiles(entry));
  if (!entry || !included) return null;
  const hash = createHash("sha256");
  hash.update(toolAndSettings);
  hash.update(JSON.stringify([entry.directory, entry.arguments ?? entry.command]));
  for (const path of included) {
    const digest = await fileDigest(path);
    if (digest === null) return null;
    hash.update(`${path}\0${digest}\0`);
  }
  return { key: hash.digest("hex"), weight: included.length };
}

// clang-tidy's own chatter around the findings.
const NOISE = [
  /^\d+ warnings? generated\.$/,
  /^Suppressed /,
  /^Use -header-filter/,
  /warnings treated as errors$/,
];

/** @param {string} file */
async function tidy(file) {
  try {
    const { stdout, stderr } = await run("clang-tidy", ["-p", build, "--quiet", file], {
      maxBuffer: 64 << 20,
    });
    return { ok: true, text: stdout + stderr };
  } catch (error) {
    const failed = /** @type {{ stdout?: string, stderr?: string, message: string }} */ (error);
    return { ok: false, text: (failed.stdout ?? "") + (failed.stderr || failed.message) };
  }
}

const version = (await run("clang-tidy", ["--version"])).stdout;
const toolAndSettings = version + (await readFile(".clang-tidy", "utf8"));
await mkdir(checked, { recursive: true });

const keyed = await Promise.all(
  files.map(async (file) => ({ file, ...(await checkKey(file, toolAndSettings)) })),
);
const stale = [];
for (const item of keyed) {
  const clean =
    item.key &&
    (await access(join(checked, item.key)).then(
      () => true,
      () => false,
    ));
  if (!clean) stale.push(item);
}
// The files with the most headers take longest: start them first.
stale.sort((a, b) => (b.weight ?? Infinity) - (a.weight ?? Infinity));

let failures = 0;
const queue = [...stale];
async function worker() {
  for (let item = queue.shift(); item; item = queue.shift()) {
    const { ok, text } = await tidy(item.file);
    const findings = text.split("\n").filter((line) => line && !NOISE.some((n) => n.test(line)));
    if (findings.length) console.log(findings.join("\n"));
    if (!ok) failures += 1;
    else if (item.key) await writeFile(join(checked, item.key), `${item.file}\n`);
  }
}
await Promise.all(Array.from({ length: availableParallelism() }, worker));
console.log(
  `cpp-naming: ${stale.length} of ${files.length} files checked, the rest unchanged since a clean check` +
    (failures ? `; ${failures} with findings` : ""),
);
process.exit(failures ? 1 : 0);

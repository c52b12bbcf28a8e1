/// Builds the stand-in into one ES module for the run command, once per content of its sources:
///
///     node dev/desk-service/bundle.mjs <folder>     # prints the module's path
///
/// Started through tsx, the stand-in spent seconds transpiling its sources and the contract's on
/// every start. The bundle is node's own JavaScript; its packages stay outside it, loaded from the
/// repository's node_modules (so the folder must lie inside the repository). Beside the bundle,
/// `inputs.json` records the SHA-256 of every source it was made from and of the lock file; a
/// start whose sources all still match reuses it without loading the bundler. Plain JavaScript,
/// so that check needs nothing but node.

import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { dirname, isAbsolute, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const ENTRY = "dev/desk-service/src/main.ts";
const BUNDLE = "main.mjs";
const STAMP = "inputs.json";
/// Files every bundle depends on beyond the sources it is built from: the packages' versions and
/// this builder.
const ALWAYS = ["package-lock.json", "dev/desk-service/bundle.mjs"];

function sha256(path) {
  return createHash("sha256").update(readFileSync(join(REPO, path))).digest("hex");
}

/// True when the stamp names this bundle and every file it lists still has its recorded hash.
function upToDate(folder) {
  const stamp = join(folder, STAMP);
  if (!existsSync(stamp) || !existsSync(join(folder, BUNDLE))) return false;
  let recorded;
  try {
    recorded = JSON.parse(readFileSync(stamp, "utf8"));
  } catch {
    return false;
  }
  const files = Object.entries(recorded?.files ?? {});
  if (files.length === 0) return false;
  return files.every(([path, hash]) => existsSync(join(REPO, path)) && sha256(path) === hash);
}

/// Writes `text` at `path` through a temporary name and a rename, so a start running beside a
/// build reads the old file or the new one, never half of one.
function replace(path, text) {
  const temporary = `${path}.${process.pid}.tmp`;
  writeFileSync(temporary, text);
  renameSync(temporary, path);
}

async function build(folder) {
  const { build: viteBuild } = await import("vite");
  const result = await viteBuild({
    configFile: false,
    root: REPO,
    logLevel: "warn",
    build: {
      ssr: ENTRY,
      write: false,
      minify: false,
      target: "node20",
      rollupOptions: { output: { format: "es", entryFileNames: BUNDLE } },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]).flatMap((r) => r.output);
  const chunks = outputs.filter((o) => o.type === "chunk");
  const main = chunks.find((o) => o.fileName === BUNDLE);
  if (main === undefined || chunks.length !== 1) {
    throw new Error(`expected one module ${BUNDLE}, got ${outputs.map((o) => o.fileName).join(", ")}`);
  }
  const sources = chunks
    .flatMap((c) => c.moduleIds)
    .filter((id) => isAbsolute(id) && !id.includes("/node_modules/"))
    .map((id) => relative(REPO, id));
  const files = Object.fromEntries([...new Set([...sources, ...ALWAYS])].sort().map((path) => [path, sha256(path)]));
  mkdirSync(folder, { recursive: true });
  replace(join(folder, BUNDLE), main.code);
  replace(join(folder, STAMP), `${JSON.stringify({ files }, null, 1)}\n`);
}

const [target] = process.argv.slice(2);
if (target === undefined) {
  console.error("usage: node dev/desk-service/bundle.mjs <folder inside the repository>");
  process.exit(2);
}
const folder = resolve(target);
if (relative(REPO, folder).startsWith("..")) {
  console.error(`bundle: ${folder} is outside the repository, where the stand-in's packages cannot be found`);
  process.exit(2);
}
if (!upToDate(folder)) await build(folder);
console.log(join(folder, BUNDLE));

// Lists every import in interface/src that runs from a lower room up to a higher one, and exits
// non-zero when there is one. Tests and their fixtures may reach anywhere, so files named
// *.test.ts(x) and files inside a room's own testing/ folders are not read.
//
//   node scripts/upward-imports.mjs

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../interface/src");

// Top-down: a room may import from rooms after it, never from one before it. Rooms on one line
// share a level and may import each other. `testing` is the page's test hooks, which the shell
// mounts and which read the session and the engine.
const levels = [
  ["main.tsx"],
  ["shell"],
  ["progress"],
  ["tools"],
  ["screen-kit"],
  ["testing"],
  ["editor"],
  ["desktop"],
  ["writing-core"],
  ["session"],
  ["contract"],
  ["host"],
];
const levelOf = new Map(levels.flatMap((rooms, level) => rooms.map((room) => [room, level])));

function sourceFiles(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === "testing" && dir !== root ? [] : sourceFiles(full);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [full] : [];
  });
}

const roomOf = (file) => path.relative(root, file).split(path.sep)[0];

// Static imports, re-exports, dynamic imports and module mocks all name a module in quotes.
const specifiers = /(?:\bfrom|\bimport)\s*\(?\s*["'](\.[^"']*)["']/g;

const problems = [];
for (const file of sourceFiles(root)) {
  const from = roomOf(file);
  if (!levelOf.has(from)) {
    problems.push(`${path.relative(root, file)}: room "${from}" has no level here; add it to the list`);
    continue;
  }
  const text = fs.readFileSync(file, "utf8");
  for (const [, specifier] of text.matchAll(specifiers)) {
    const target = path.resolve(path.dirname(file), specifier);
    if (!target.startsWith(root + path.sep)) continue;
    const to = roomOf(target);
    const level = levelOf.get(to);
    if (level === undefined) {
      problems.push(`${path.relative(root, file)}: imports "${specifier}" in room "${to}", which has no level here`);
    } else if (level < levelOf.get(from)) {
      problems.push(`${path.relative(root, file)}: ${from} imports "${specifier}" from ${to}, a higher room`);
    }
  }
}

for (const problem of problems) console.log(problem);
if (problems.length > 0) process.exit(1);
console.log("no upward imports in interface/src");

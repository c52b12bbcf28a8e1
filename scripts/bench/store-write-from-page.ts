/// Prints what a library file write costs when the real page makes it, beside a bare write +
/// fsync + rename + directory fsync of the same bytes from C++, in the same run and on the same
/// disk:
///
/// - `store_write`: the whole text in one call (bridge, the host's durable write);
/// - the library's piece writes (`store_stage` of what the host lacks, then
///   `store_write_pieces`), the text in 64 pieces, once with every piece new and once with one
///   piece changed since the last write, as after one record's change;
///
///   LUMENO_APP=/abs/build/lumeno npx tsx scripts/bench/store-write-from-page.ts [STORE_BENCH]
///
/// STORE_BENCH is the built lumeno_store_bench (default: beside LUMENO_APP, in
/// src/atomic_store/). Both write into the journey's scratch folder under the system's
/// temporary folder, which must sit on the disk under test, not on a tmpfs. The host's own
/// durable write timed from C++ is printed too, so the bridge's share shows. Figures only;
/// nothing is asserted.
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { appBinary } from "../../e2e/harness/app";
import { startDesktop } from "../../e2e/harness/desktop";
import { openDriven } from "../../e2e/harness/page";
import { stopEverything } from "../../e2e/harness/processes";

const NAME = "lumeno-desk-0badcafe-00c0ffee.json";
// The sizes and rounds of the C++ tool, so both medians come from like samples.
const SIZES = [
  { label: "100 KB", bytes: 100 * 1024, rounds: 21 },
  { label: "1 MB", bytes: 1024 * 1024, rounds: 15 },
  { label: "10 MB", bytes: 10 * 1024 * 1024, rounds: 7 },
];

/// The page's median milliseconds for one `store_write` of `bytes` bytes of "w" (the C++ tool
/// writes the same bytes), timed inside the page from the call to its settled reply.
/// With `refused` the name breaks the library rule: the host answers "store_bad_name" without
/// touching the disk, so the figure is what the bridge alone costs for those bytes.
const PAGE_ROUNDS = `
  const [name, bytes, rounds, refused] = arguments;
  const text = "w".repeat(bytes);
  const samples = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    const outcome = await window.__lumenoTest.storeWrite(refused ? "not-a-library.json" : name, text);
    samples.push(performance.now() - start);
    if (outcome.ok === refused) throw new Error("store_write answered " + JSON.stringify(outcome));
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];`;

/// The page's median milliseconds for one piece write of `bytes` bytes in 64 pieces, after a
/// first write that leaves the host holding them: with `allNew` every piece differs from the
/// last write's, otherwise one piece (a different one each round) does.
const PAGE_PIECE_ROUNDS = `
  const [name, bytes, rounds, allNew] = arguments;
  const count = 64;
  const size = Math.ceil(bytes / count);
  const base = Array.from({ length: count }, (_, k) => String.fromCharCode(97 + (k % 26)).repeat(size));
  const first = await window.__lumenoTest.libraryWrite(name, base);
  if (!first.ok) throw new Error("the first piece write answered " + first.code);
  const texts = Array.from({ length: rounds }, (_, i) =>
    base.map((piece, k) => (allNew || k === i % count ? String(i % 10) + piece.slice(1) : piece)));
  const samples = [];
  for (const pieces of texts) {
    const start = performance.now();
    const outcome = await window.__lumenoTest.libraryWrite(name, pieces);
    samples.push(performance.now() - start);
    if (!outcome.ok) throw new Error("a piece write answered " + outcome.code);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];`;

/// The C++ tool's "store ms" and "plain ms" columns, by size label.
function nativeFigures(tool: string, dir: string): Map<string, { store: number; plain: number }> {
  const result = spawnSync(tool, [dir], { encoding: "utf8" });
  if (result.status !== 0) throw new Error(`${tool} failed (${result.status}): ${result.stderr}`);
  const figures = new Map<string, { store: number; plain: number }>();
  for (const line of result.stdout.split("\n").slice(1)) {
    const match = /^(\d+ [KM]B)\s+([\d.]+)\s+([\d.]+)/.exec(line.trim());
    if (match) figures.set(match[1]!, { store: Number(match[2]), plain: Number(match[3]) });
  }
  return figures;
}

async function main(): Promise<void> {
  const tool = process.argv[2] ?? join(dirname(appBinary()), "src", "atomic_store", "lumeno_store_bench");
  const desktop = await startDesktop({ keyring: true });
  try {
    const { session } = await openDriven(desktop);
    const page = new Map<string, { written: number; allNew: number; oneNew: number; refused: number }>();
    for (const size of SIZES) {
      const written = await session.execute<number>(PAGE_ROUNDS, [NAME, size.bytes, size.rounds, false]);
      const allNew = await session.execute<number>(PAGE_PIECE_ROUNDS, [NAME, size.bytes, size.rounds, true]);
      const oneNew = await session.execute<number>(PAGE_PIECE_ROUNDS, [NAME, size.bytes, size.rounds, false]);
      const refused = await session.execute<number>(PAGE_ROUNDS, [NAME, size.bytes, size.rounds, true]);
      page.set(size.label, { written, allNew, oneNew, refused });
    }
    await session.delete();

    // Beside the application's data folder, so both write to the same file system.
    const plainDir = join(desktop.scratch, "plain-bench");
    mkdirSync(plainDir);
    const native = nativeFigures(tool, plainDir);

    // Medians; the page's clock has a coarse grain, so its small figures are whole milliseconds.
    const columns = [
      "store_write ms", "pieces all new ms", "pieces one new ms", "C++ plain ms", "write ratio", "one new ratio",
      "C++ store ms", "refused ms",
    ];
    console.log(`${"size".padEnd(8)} ${columns.map((c) => c.padStart(17)).join(" ")}`);
    for (const size of SIZES) {
      const p = page.get(size.label)!;
      const c = native.get(size.label);
      if (c === undefined) throw new Error(`no C++ figures for ${size.label}`);
      const row = [p.written, p.allNew, p.oneNew, c.plain, p.written / c.plain, p.oneNew / c.plain, c.store, p.refused]
        .map((n) => n.toFixed(2).padStart(17));
      console.log(`${size.label.padEnd(8)} ${row.join(" ")}`);
    }
  } finally {
    await stopEverything();
    await desktop.stop();
  }
}

await main();

/// What long typing costs the page in memory, in the real web view of a test-hook build: a
/// seeded library of about 10 MB (1,300 drafts, or the count given) reopens on its largest
/// draft, the editor focused, and real keys are typed into it at 10 a second for ten minutes (or
/// `--minutes=N`), commits landing every two seconds and their saves sent to the stand-in.
/// Baseline: the bare web view (`bare-view.ts`) holding the same library parsed, typed into with
/// the same keys and committing as the editor does (the whole library serialised and written
/// each time). Every half minute, the web process's proportional and resident memory in each;
/// then the growth from the caret to the end, in the first two minutes and in the second half
/// (where a page that has settled grows no more), each moment the median of the samples within a
/// minute of it, each beside the bare view's, with their ratio, the commits each wrote and the
/// machine's load average. `--rounds=N` runs both N times, in
/// turns. Prints figures; asserts nothing.
///
///   unshare --net bash -c 'ip link set lo up; ip route add default dev lo; LUMENO_APP=/abs/build/test/lumeno npx tsx scripts/bench/library-memory.ts [drafts] [--minutes=N] [--rounds=N]'
///
/// It holds the stand-in's fixed port, so run it in a network namespace of its own.
import { watch } from "node:fs";
import { join } from "node:path";
import type { DeskService } from "../../dev/desk-service/src/service";
import type { Desktop } from "../../e2e/harness/desktop";
import { DEMO } from "../../e2e/harness/deskService";
import { callHook } from "../../e2e/harness/page";
import { readProcFile, start, waitFor } from "../../e2e/harness/processes";
import type { Driver } from "../../e2e/harness/webdriver";
import { signIn, waitForEngine } from "../../e2e/harness/writer";
import { attempt, launch, onBenchDesktop, quit, settled, signedInLibrary, SLOW_MS, step, webProcesses } from "./app-window";
import { holdBareView } from "./bare-view";
import { load, median, ratio } from "./figures";
import { dataDir, writeLibrary } from "./seeded-library";

const flag = (name: string) => process.argv.map((arg) => new RegExp(`^--${name}=(\\d+(?:\\.\\d+)?)$`).exec(arg)?.[1]).find((v) => v !== undefined);
const DRAFTS = Number(process.argv.slice(2).find((arg) => /^\d+$/.test(arg)) ?? 1_300);
const MINUTES = Number(flag("minutes") ?? 10);
const ROUNDS = Number(flag("rounds") ?? 1);
/// One sample of the memory every this many keys: half a minute at 10 keys a second.
const KEYS_PER_SAMPLE = 300;
/// One key every this many milliseconds; xdotool waits half its delay after pressing a key and
/// half after releasing it, so it is asked for twice that.
const KEY_EVERY_MS = 100;
/// The growth the aim names first: the first two minutes of typing.
const EARLY_MINUTES = 2;
/// After the last key: long enough for the last commit (400 ms after it) to be written.
const LAST_COMMIT_MS = 3_000;
/// What the writer types: words of five letters, one sample's worth.
const TYPED = Array.from({ length: KEYS_PER_SAMPLE }, (_, i) => (i % 6 === 5 ? " " : "abcdefghij"[i % 10])).join("");

interface Memory {
  /// Proportional set size, in MiB: the web process's own pages and its share of shared ones.
  pss: number;
  /// Resident set size, in MiB.
  rss: number;
}

/// The memory of the web processes of process group `pgid`, summed.
function memoryOf(pgid: number): Memory {
  const total = { pss: 0, rss: 0 };
  for (const pid of webProcesses(pgid)) {
    const rollup = readProcFile(pid, "smaps_rollup") ?? "";
    const kib = (field: string) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
    total.pss += kib("Pss") / 1024;
    total.rss += kib("Rss") / 1024;
  }
  if (total.rss === 0) throw new Error("no web process to measure");
  return total;
}

/// Memory at each half minute of typing, the first taken at the caret before any key.
interface Typed {
  samples: Memory[];
  commits: number;
  load: string;
}

/// Types into whatever window has the focus for MINUTES, sampling the memory of `pgid`'s web
/// processes at the start and after every KEYS_PER_SAMPLE keys.
async function typeAndSample(desktop: Desktop, pgid: number): Promise<Memory[]> {
  const samples = [memoryOf(pgid)];
  const chunks = Math.round((MINUTES * 60_000) / (KEYS_PER_SAMPLE * KEY_EVERY_MS));
  for (let chunk = 0; chunk < chunks; chunk++) {
    const { code } = await start("xdotool", "xdotool", ["type", "--delay", String(2 * KEY_EVERY_MS), "--", TYPED], { env: desktop.env }).exitWithin(SLOW_MS);
    if (code !== 0) throw new Error(`xdotool type failed (${code})`);
    samples.push(memoryOf(pgid));
  }
  await new Promise((resolve) => setTimeout(resolve, LAST_COMMIT_MS));
  samples[samples.length - 1] = memoryOf(pgid);
  return samples;
}

/// The application reopening the largest draft of the seeded library, typed into.
async function typeIntoApp(driver: Driver, desk: DeskService, desktop: Desktop, libraryName: string, owner: unknown): Promise<Typed> {
  return attempt(driver, async () => {
    const library = writeLibrary(desk, desktop, libraryName, owner, DRAFTS);
    const { session } = await launch(driver);
    await waitFor("the caret in the largest draft", async () => {
      const shown = await callHook<{ route: string } | null>(session, "firstShown", "caret");
      return shown !== null && shown.route.includes(library.largest) ? true : undefined;
    }, SLOW_MS, 100);
    await settled(session);
    let commits = 0;
    // Each commit replaces the library file: a temporary file renamed over it.
    const watcher = watch(dataDir(desktop), (type, file) => {
      if (type === "rename" && file === libraryName) commits += 1;
    });
    try {
      const samples = await typeAndSample(desktop, driver.process.pid);
      return { samples, commits, load: load() };
    } finally {
      watcher.close();
      await quit(driver, session);
    }
  });
}

/// The bare view holding the same library, typed into the same way.
async function typeIntoBare(desk: DeskService, desktop: Desktop, libraryName: string, owner: unknown): Promise<Typed> {
  const library = writeLibrary(desk, desktop, libraryName, owner, DRAFTS);
  const held = await holdBareView(desktop, join(dataDir(desktop), libraryName), library.largest);
  try {
    const samples = await typeAndSample(desktop, held.pid);
    return { samples, commits: held.commits(), load: load() };
  } finally {
    await held.stop();
  }
}

const mib = (n: number) => n.toFixed(0).padStart(6);

/// Samples taken within this many minutes of a moment make up the memory at that moment: the
/// collector frees in bursts, so one sample may fall on a peak or in a trough of its saw.
const WINDOW_MINUTES = 1;

/// The median proportional memory of the samples within WINDOW_MINUTES of `minute`; the caret's
/// sample alone at the start, before any key.
function pssAt(typed: Typed, minute: number): number {
  if (minute === 0) return typed.samples[0]!.pss;
  const perMinute = 60_000 / (KEYS_PER_SAMPLE * KEY_EVERY_MS);
  const near = typed.samples.filter((_, i) => i > 0 && Math.abs(i / perMinute - minute) <= WINDOW_MINUTES).map((m) => m.pss);
  return median(near);
}

function report(round: number, app: Typed, bare: Typed): void {
  console.log(`round ${round}: ${DRAFTS} drafts, ${MINUTES} min of typing; memory in MiB (PSS, RSS) of the web process; load ${app.load.trim()} (app), ${bare.load.trim()} (bare)`);
  console.log("  min |    app PSS    RSS |   bare PSS    RSS");
  for (let i = 0; i < app.samples.length; i++) {
    const minute = ((i * KEYS_PER_SAMPLE * KEY_EVERY_MS) / 60_000).toFixed(1).padStart(5);
    const a = app.samples[i]!;
    const b = bare.samples[i];
    console.log(`${minute} | ${mib(a.pss)} ${mib(a.rss)} | ${b === undefined ? "" : `${mib(b.pss)} ${mib(b.rss)}`}`);
  }
  const end = MINUTES - WINDOW_MINUTES;
  const row = (what: string, from: number, to: number) => {
    const a = pssAt(app, to) - pssAt(app, from);
    const b = pssAt(bare, to) - pssAt(bare, from);
    console.log(`  ${what.padEnd(24)} app ${mib(a)}  bare ${mib(b)}  ratio ${ratio(a, b)}  (app ×${(pssAt(app, to) / pssAt(app, from)).toFixed(2)}, bare ×${(pssAt(bare, to) / pssAt(bare, from)).toFixed(2)})`);
  };
  console.log(`PSS growth, each moment the median of the samples within ${WINDOW_MINUTES} min of it:`);
  row(`caret → ${end} min`, 0, end);
  row(`caret → ${EARLY_MINUTES} min`, 0, EARLY_MINUTES);
  row(`${MINUTES / 2} → ${end} min`, MINUTES / 2, end);
  console.log(`commits written: app ${app.commits}, bare ${bare.commits}`);
}

async function main(): Promise<void> {
  await onBenchDesktop(async (desk, desktop, driver) => {
    step("signing in");
    const { session } = await launch(driver);
    await signIn(session, DEMO.email, DEMO.password);
    await waitForEngine(session);
    await quit(driver, session);
    const library = signedInLibrary(desktop);
    for (let round = 1; round <= ROUNDS; round++) {
      step(`round ${round} of ${ROUNDS}: typing into the application`);
      const app = await typeIntoApp(driver, desk, desktop, library.name, library.owner);
      step(`round ${round} of ${ROUNDS}: typing into the bare view`);
      const bare = await typeIntoBare(desk, desktop, library.name, library.owner);
      report(round, app, bare);
    }
  });
}

await main();

/// What a library's size costs the writer, in the real web view of a test-hook build: for
/// libraries of 100, 1,000, 2,800 and 5,000 drafts from a seeded generator (about 0.9, 8, 21
/// and 38 MB), each measure beside a baseline taken in the same run, with the machine's load
/// average and the ratio:
///
/// - open → caret: the application's process start → the first frame showing the largest
///   draft's words in the focused editor with the caret in them (the last open draft reopens at
///   start, the window has the focus); baseline: the bare web view's process start → the same in
///   it (`bare-view.ts`: the same web view and bundle, nothing of the application, reading the
///   same file with a plain fetch and parsing it). Beside it, the longest gap between two
///   animation frames during the open, and the longest gap between two ticks of a 10 ms timer
///   from the page's first frame to the caret (the longest task) in each.
/// - typing: 20 s of real keys at 10 a second into the largest draft, with commits persisting
///   and their saves sent to the stand-in, which answers them while the keys go on; the longest
///   gap between two frames, the p95 of key press → the next frame rendered (its style, layout
///   and paint done on the page's thread), and the time the
///   page's main thread worked meanwhile (steady on a busy machine, where the other two are
///   mostly waits for a processor); baseline: the same draft typed into in a library of ten
///   drafts.
/// - edit → durable: an edit handed to the engine until it is stored (offline, so no send
///   queues behind it), median of nine; baseline: a plain write + fsync + rename + directory
///   fsync of the same file from this process.
/// - import: a first start with no library file while the service holds every draft: launch →
///   every draft listed and stored; baseline: this process fetching the list and every draft
///   from the stand-in with the same token. Beside it, the whole-file writes of the library
///   during the import, the bytes they wrote, and those bytes over the final file's size.
///
/// Then the first screen of a signed-out writer beside the bare view's first frame with the
/// same bundle loaded, and the sizes of the production bundle's script modules. Prints figures;
/// asserts nothing.
///
/// With `type` first, only the typing is measured, and beside the frame gaps the longest gap
/// between two ticks of a 10 ms timer while typing (the longest task), for each size and for the
/// small library; then all of it again with a long poem of 180 lines reopened instead of the
/// story, typed into once its syllable gutter shows, with rhyme colours on, beside the same poem
/// in the small library. `--rounds=N` types N rounds, the small library and then each size in
/// every round, and ends with each size's medians over the rounds: a key's wait to the next frame
/// on an idle machine is one or two frames, so one run's p95 moves by a whole frame with the
/// machine. After each typing, twenty single keys, each left to commit: the longest task of a
/// commit (median and longest) and the page's main-thread time per key with its commit.
///
/// With `open` first, only the open is measured, beside the bare view's, over `--rounds=N`
/// rounds (which goes first alternates), ending with each size's medians and the ratio of the
/// medians; beside it where an open's time goes once the page is idle: the file read through
/// the host in one reply and as the store reads it (each with the longest frame gap while it
/// arrives), `JSON.parse` of the text, and the first edit after the open until it is stored,
/// with its longest frame gap; and the engine's open of the library during the start (its read in
/// parts, parse in turns and record checks) with its longest frame gap and longest task, beside
/// the bare view's read and parse and its longest task meanwhile.
///
///   unshare --net bash -c 'ip link set lo up; ip route add default dev lo; LUMENO_APP=/abs/build/test/lumeno npx tsx scripts/bench/library-scale.ts [open|type] [sizes...] [--rounds=N]'
///
/// The bare view (`lumeno_bare_view`, not part of the default build) is built in the folder of
/// LUMENO_APP on first use.
///
/// It holds the stand-in's fixed port, so run it in a network namespace of its own.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, watch } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { gzipSync } from "node:zlib";
import type { DeskService } from "../../dev/desk-service/src/service";
import type { Desktop } from "../../e2e/harness/desktop";
import { DEMO, DEVELOPMENT_PORT } from "../../e2e/harness/deskService";
import { callHook } from "../../e2e/harness/page";
import { readProcFile, start, waitFor } from "../../e2e/harness/processes";
import { Driver, elementCentre, WebDriverError, type Session } from "../../e2e/harness/webdriver";
import { keychainToken, setPageOnline, signIn, waitForEngine, waitForSession } from "../../e2e/harness/writer";
import { clickAt, theWindowTitled, windowOrigin } from "../../e2e/harness/x11";
import { attempt, launch, onBenchDesktop, quit, settled, signedInLibrary, SLOW_MS, step, webProcesses } from "./app-window";
import { bareOpen, type BareOpen } from "./bare-view";
import { durableWrite } from "./durable-write";
import { load, median, ms, p95, Paired, ratio } from "./figures";
import { dataDir, writeLibrary, writePrefs, type ReopenedDraft } from "./seeded-library";
import { LIBRARY_OPEN_MEASURE } from "../../interface/src/writing-core/library";

/// `open` first measures only the open, with where its time goes; `type` only the typing.
const OPEN_ONLY = process.argv[2] === "open";
const TYPE_ONLY = process.argv[2] === "type";
const ROUNDS_FLAG = /^--rounds=(\d+)$/;
const ROUNDS = Number(process.argv.map((arg) => ROUNDS_FLAG.exec(arg)?.[1]).find((n) => n !== undefined) ?? 1);
const SIZE_ARGS = process.argv.slice(OPEN_ONLY || TYPE_ONLY ? 3 : 2).filter((arg) => !ROUNDS_FLAG.test(arg));
const SIZES = SIZE_ARGS.length > 0 ? SIZE_ARGS.map(Number) : [100, 1_000, 2_800, 5_000];
const SMALL_LIBRARY = 10;
const EDIT_ROUNDS = 9;
const TYPING_KEYS = 200;
/// One key press every this many milliseconds: 10 keys a second.
const KEY_EVERY_MS = 100;
/// How long an import may take before the row reports it unfinished.
const IMPORT_MS = 180_000;
/// The poem's gutter cells that must show before keys are typed into it: nearly all of its 180
/// lines (a line the analysis has not matched yet shows none).
const POEM_CELLS_SHOWN = 150;
/// What the writer types: words of five letters.
const TYPED = Array.from({ length: TYPING_KEYS }, (_, i) => (i % 6 === 5 ? " " : "abcdefghij"[i % 10])).join("");

// ---- files of the journey's desktop ----

let libraryName = "";
const libraryPath = (desktop: Desktop) => join(dataDir(desktop), libraryName);

/// The driver and the stand-in of the run, for the measures that reach them from deep inside.
let liveDriver: Driver | null = null;
let liveDesk: DeskService | null = null;

interface PageClock {
  origin: number;
  now: number;
}


/// Launch → the first frame showing `screen` (with the route containing `route`), launch → the
/// page's first frame, and the longest frame gap and the longest task from the page's first
/// frame up to the screen, in milliseconds; and the library's open by the engine (from its first
/// read until its records are checked), when there was one by then: its time, longest frame gap
/// and longest task.
async function screenTimes(session: Session, launchedAt: number, screen: "caret" | "editor" | "signedOut", route = "") {
  const shown = await waitFor(`the ${screen} screen`, async () => {
    const first = await callHook<{ at: number; route: string } | null>(session, "firstShown", screen);
    return first !== null && first.route.includes(route) ? first : undefined;
  }, SLOW_MS, 100);
  const clock = await callHook<PageClock>(session, "pageClock");
  const firstFrame = (await callHook<number | null>(session, "firstFrame"))!;
  const opened = await session.execute<{ startTime: number; duration: number } | null>(
    "const [open] = performance.getEntriesByName(arguments[0]); return open === undefined ? null : { startTime: open.startTime, duration: open.duration };",
    [LIBRARY_OPEN_MEASURE],
  );
  const libraryOpen = opened === null
    ? { ms: Number.NaN, gap: Number.NaN, task: Number.NaN }
    : {
      ms: opened.duration,
      gap: await callHook<number>(session, "longestFrameGap", opened.startTime, opened.startTime + opened.duration),
      task: await callHook<number>(session, "longestTickGap", opened.startTime, opened.startTime + opened.duration),
    };
  return {
    libraryOpen,
    shown: clock.origin + shown.at - launchedAt,
    firstFrame: clock.origin + firstFrame - launchedAt,
    longestGap: await callHook<number>(session, "longestFrameGap", firstFrame, shown.at),
    longestTask: await callHook<number>(session, "longestTickGap", firstFrame, shown.at),
  };
}

interface OpenParts {
  wholeRead: number;
  wholeReadGap: number;
  storeRead: number;
  storeReadGap: number;
  parse: number;
  firstEdit: number;
  firstEditGap: number;
}

/// Where an open's time goes, measured in the idle page: one `store_read` reply carrying the
/// whole text, the store's own read, `JSON.parse`, and the first edit after the open.
async function openParts(session: Session, localId: string): Promise<OpenParts> {
  return session.execute<OpenParts>(`
    const [name, localId] = arguments;
    const hooks = window.__lumenoTest;
    const timed = async (work) => {
      const from = performance.now();
      const value = await work();
      const to = performance.now();
      // The gap that ends after the work is only known at the next frame.
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return { value, ms: to - from, gap: hooks.longestFrameGap(from, to) };
    };
    const whole = await timed(() => hooks.invoke("store_read", { name }));
    const read = await timed(() => hooks.storeRead(name));
    if (!read.value.ok) throw new Error("store_read refused: " + read.value.code);
    const from = performance.now();
    JSON.parse(read.value.value);
    const parse = performance.now() - from;
    const content = [{ type: "paragraph", content: [{ type: "text", text: "A first edit after the open" }] }];
    const edit = await timed(() => hooks.engine().edit(localId, { contentJson: { type: "doc", content } }));
    return { wholeRead: whole.ms, wholeReadGap: whole.gap, storeRead: read.ms, storeReadGap: read.gap, parse,
      firstEdit: edit.ms, firstEditGap: edit.gap };
  `, [libraryName, localId]);
}

/// Milliseconds the page's web process has spent on its main thread, where every script, style,
/// layout and paint of the page runs. On a busy machine the time keys wait is mostly the wait
/// for a processor; this time is the page's own work.
function pageThreadMs(): number {
  for (const pid of webProcesses(liveDriver!.process.pid)) {
    const stat = readProcFile(pid, `task/${pid}/schedstat`);
    if (stat !== null) return Number(stat.split(" ")[0]) / 1e6;
  }
  throw new Error("the page's web process was not found");
}

/// Real keys through xdotool. It runs beside this process, never blocking it: the stand-in the
/// page sends its saves to answers from this process, and a service that cannot answer while the
/// writer types leaves every save of the typing in flight, its reply and what the page does
/// with it unmeasured.
async function pressKeys(desktop: Desktop, args: string[]): Promise<void> {
  const { code } = await start("xdotool", "xdotool", args, { env: desktop.env }).exitWithin(SLOW_MS);
  if (code !== 0) throw new Error(`xdotool ${args[0]} failed (${code})`);
}

/// Clicks into the open draft's first line and types at 10 keys a second for 20 s.
/// Waits until the engine holds the last words typed into the draft.
async function typedWordsStored(session: Session, localId: string): Promise<void> {
  await waitFor("the typed words to be stored", async () =>
    (await session.execute<boolean>(
      "const d = window.__lumenoTest.engine().documents.find((doc) => doc.localId === arguments[0]); return JSON.stringify(d.contentJson).includes(arguments[1]);",
      [localId, TYPED.slice(-12)],
    )) ? true : undefined, SLOW_MS);
}

async function typeIntoDraft(session: Session, desktop: Desktop): Promise<{ longestGap: number; longestTask: number; keyP95: number; pageMs: number }> {
  const window = await theWindowTitled(desktop, "Lumeno");
  const centre = await elementCentre(session, ".ProseMirror p", await windowOrigin(desktop, window));
  // A pointer already where it is sent never reports moving, and a synced move would wait for
  // ever: it starts from the corner.
  const away = spawnSync("xdotool", ["mousemove", "0", "0"], { env: desktop.env });
  if (away.status !== 0) throw new Error(`xdotool mousemove failed (${away.status})`);
  await clickAt(desktop, centre.x, centre.y);
  await callHook(session, "takeKeyToFrame");
  const from = (await callHook<PageClock>(session, "pageClock")).now;
  const pageBefore = pageThreadMs();
  // xdotool waits half its delay after pressing a key and half after releasing it, so a key
  // every KEY_EVERY_MS asks for twice that.
  await pressKeys(desktop, ["type", "--delay", String(2 * KEY_EVERY_MS), "--", TYPED]);
  const pageMs = pageThreadMs() - pageBefore;
  const to = (await callHook<PageClock>(session, "pageClock")).now;
  const keys = await callHook<number[]>(session, "takeKeyToFrame");
  step(`${keys.length} of ${TYPING_KEYS} key presses reached the page in ${((to - from) / 1000).toFixed(1)} s`);
  return {
    longestGap: await callHook<number>(session, "longestFrameGap", from, to),
    longestTask: await callHook<number>(session, "longestTickGap", from, to),
    keyP95: keys.length > 0 ? p95(keys) : Number.NaN,
    pageMs,
  };
}

/// Keys pressed one at a time for the commit measure, each left to commit before the next.
const COMMIT_KEYS = 20;
/// The wait after each such key: its commit starts 400 ms after it, and the write, the stored
/// record's event and the desk's answer to that event end well within this.
const COMMIT_WAIT_MS = 1_500;
/// From this long after a key its own frame is drawn; what holds the page after it is the commit.
const KEY_DRAWN_MS = 250;

/// One key at a time into the draft the caret is in, each left to commit: the longest task of
/// each commit (the longest gap between two ticks of the 10 ms timer, from KEY_DRAWN_MS after
/// the key to the next key), median and longest, and the page's main-thread time per key with
/// its commit.
async function commitOneByOne(session: Session, desktop: Desktop): Promise<{ taskMedian: number; taskMax: number; pageMs: number }> {
  const tasks: number[] = [];
  const pageBefore = pageThreadMs();
  for (let key = 0; key < COMMIT_KEYS; key++) {
    const from = (await callHook<PageClock>(session, "pageClock")).now;
    await pressKeys(desktop, ["key", "--", "x"]);
    await new Promise((resolve) => setTimeout(resolve, COMMIT_WAIT_MS));
    const to = (await callHook<PageClock>(session, "pageClock")).now;
    tasks.push(await callHook<number>(session, "longestTickGap", from + KEY_DRAWN_MS, to));
  }
  const pageMs = (pageThreadMs() - pageBefore) / COMMIT_KEYS;
  return { taskMedian: median(tasks), taskMax: Math.max(...tasks), pageMs };
}

/// Median time from an edit handed to the engine until it is stored.
async function timeEdits(session: Session, localId: string): Promise<number> {
  const times: number[] = [];
  for (let round = 0; round < EDIT_ROUNDS; round++) {
    times.push(await session.execute<number>(`
      const [localId, round] = arguments;
      const content = [{ type: "paragraph", content: [{ type: "text", text: "A new first line, round " + round }] }];
      const started = performance.now();
      await window.__lumenoTest.engine().edit(localId, { contentJson: { type: "doc", content } });
      return performance.now() - started;
    `, [localId, round]));
  }
  return median(times);
}

/// Every draft fetched from the stand-in by this process, one request at a time.
async function fetchEveryDraft(token: string): Promise<number> {
  const base = `http://localhost:${DEVELOPMENT_PORT}/api/v1/desk/drafts/`;
  const headers = { Authorization: `Bearer ${token}`, Accept: "application/json", "x-lumeno-client": "native" };
  const started = performance.now();
  const list = (await (await fetch(`${base}?include=trashed`, { headers })).json()) as { documents: Array<{ id: number }> };
  for (const draft of list.documents) {
    const reply = await fetch(`${base}${draft.id}/`, { headers });
    if (!reply.ok) throw new Error(`loading draft ${draft.id} answered ${reply.status}`);
    await reply.json();
  }
  return performance.now() - started;
}

/// The production bundle's script modules, raw and gzipped, in bytes.
function bundleSizes(): Array<{ file: string; raw: number; gzip: number }> {
  const out = mkdtempSync(join(tmpdir(), "lumeno-bundle-"));
  try {
    const built = spawnSync("npx", ["vite", "build", "--config", "interface/vite.config.ts", "--logLevel", "error"], {
      env: { ...process.env, LUMENO_INTERFACE_DIST: out, VITE_LUMENO_TEST_HOOKS: "", VITE_LUMENO_APP_ENV: "production", VITE_LUMENO_SERVICE_ORIGIN: "https://desk.lumeno.example" },
      encoding: "utf8",
    });
    if (built.status !== 0) throw new Error(`vite build failed: ${built.stderr}`);
    const scripts = readdirSync(join(out, "assets")).filter((f) => f.endsWith(".js"));
    return scripts
      .map((file) => {
        const bytes = readFileSync(join(out, "assets", file));
        return { file, raw: bytes.length, gzip: gzipSync(bytes).length };
      })
      .sort((a, b) => b.raw - a.raw);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

/// The whole-file writes of the library file while `work` runs, as the folder's watch sees each
/// temporary file renamed over it, with the size of each.
async function watchWrites<T>(desktop: Desktop, work: () => Promise<T>): Promise<{ result: T; writes: number[] }> {
  const writes: number[] = [];
  const watcher = watch(dataDir(desktop), (type, file) => {
    if (type !== "rename" || file !== libraryName) return;
    try {
      writes.push(statSync(libraryPath(desktop)).size);
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== "ENOENT") throw error;
    }
  });
  try {
    return { result: await work(), writes };
  } finally {
    watcher.close();
  }
}

/// Launch → every draft imported and listed, or null when the import did not finish in time
/// (how far it got is said on the way).
async function timeImport(size: number, sinceImport: number): Promise<number | null> {
  const { session, launchedAt } = await launch(liveDriver!);
  try {
    // The start pulls on its own: no signal from the page is needed.
    await waitForSession(session, "signed-in", SLOW_MS);
    let lastSaid = 0;
    await waitFor("every draft imported", async () => {
      const e = await session.execute<{ status: string; listed: number; stored: number; refreshing: boolean; pulled: boolean } | null>(
        "const e = window.__lumenoTest.engine(); const all = e && e.trashEngine() ? await e.trashEngine().listDocuments({ includeDeleted: true }) : []; return e && { status: e.status, listed: e.documents.length, stored: all.length, refreshing: e.refreshing, pulled: e.lastPullAt !== null };",
      );
      if (Date.now() - lastSaid > 30_000) {
        lastSaid = Date.now();
        const counts = new Map<string, number>();
        for (const r of liveDesk!.control.log().slice(sinceImport)) {
          const key = `${r.method} ${r.path.replace(/\d+/g, "n")} ${r.status}`;
          counts.set(key, (counts.get(key) ?? 0) + 1);
        }
        step(`importing: ${JSON.stringify(e)}; requests: ${[...counts].map(([key, n]) => `${key} ×${n}`).join(", ")}`);
      }
      return e !== null && e.status === "ready" && e.pulled && !e.refreshing && e.listed >= size ? true : undefined;
    }, IMPORT_MS, 100);
    return performance.timeOrigin + performance.now() - launchedAt;
  } catch (failure) {
    if (failure instanceof WebDriverError) throw failure;
    step(`the import did not finish: ${String(failure)}`);
    return null;
  } finally {
    await quit(liveDriver!, session);
  }
}

/// The bare view's open of the library `size` as the seeded generator writes it: the file is
/// written again first, since the application's run may have changed it.
async function bareOpenOf(desk: DeskService, desktop: Desktop, owner: unknown, size: number): Promise<BareOpen> {
  const library = writeLibrary(desk, desktop, libraryName, owner, size);
  return bareOpen(desktop, libraryPath(desktop), library.largest);
}

/// The open of each size beside the bare view's, ROUNDS rounds interleaved (which of the two
/// goes first alternates), and where the application's open time goes; then each size's
/// medians over the rounds.
async function openOnly(driver: Driver, desk: DeskService, desktop: Desktop, owner: unknown): Promise<void> {
  const rows: string[] = [];
  const carets = new Map<number, Paired>(SIZES.map((size) => [size, new Paired()]));
  const tasks = new Map<number, Paired>(SIZES.map((size) => [size, new Paired()]));
  const readTasks = new Map<number, Paired>(SIZES.map((size) => [size, new Paired()]));
  const appOpen = (size: number) =>
    attempt(driver, async () => {
      const library = writeLibrary(desk, desktop, libraryName, owner, size);
      const { session, launchedAt } = await launch(driver);
      const open = await screenTimes(session, launchedAt, "caret", library.largest);
      await settled(session);
      await setPageOnline(session, false);
      const parts = await openParts(session, library.other);
      await quit(driver, session);
      return { library, open, parts };
    });
  for (let round = 1; round <= ROUNDS; round++) {
    for (const size of SIZES) {
      step(`round ${round} of ${ROUNDS}: ${size} drafts: open, and the bare view's`);
      const row = await (async () => {
        const bareFirst = round % 2 === 0;
        const early = bareFirst ? await bareOpenOf(desk, desktop, owner, size) : null;
        const { library, open, parts } = await appOpen(size);
        const bare = early ?? (await bareOpenOf(desk, desktop, owner, size));
        carets.get(size)!.add(open.shown, bare.caret);
        tasks.get(size)!.add(open.longestTask, bare.caretTask);
        readTasks.get(size)!.add(open.libraryOpen.task, bare.readTask);
        return [
          String(round).padStart(5), String(size).padStart(6), (library.bytes / 2 ** 20).toFixed(1).padStart(6), load(),
          ms(open.shown), ms(bare.caret), ratio(open.shown, bare.caret), ms(open.longestGap), ms(open.longestTask), ms(bare.caretTask),
          ms(open.firstFrame), ms(bare.firstFrame), ms(bare.bundleFrame),
          ms(parts.wholeRead), ms(parts.wholeReadGap), ms(parts.storeRead), ms(parts.storeReadGap), ms(parts.parse),
          ms(open.libraryOpen.ms), ms(open.libraryOpen.gap), ms(open.libraryOpen.task), ms(bare.read + bare.parse), ms(bare.readTask),
          ms(parts.firstEdit), ms(parts.firstEditGap),
        ].join(" ");
      })().catch((failure: unknown) => `${String(round).padStart(5)} ${String(size).padStart(6)}  failed: ${String(failure)}`);
      rows.push(row);
    }
  }
  console.log("all times in ms; launch times run from each program's process start; bare: the bare web view reading, parsing and");
  console.log("showing the same file with the same bundle loaded, in the same round; task: the longest gap between two ticks of a 10 ms timer");
  console.log("read+parse: the engine's read in parts, parse in turns and record checks during the open; the bare view's fetch and JSON.parse");
  console.log("round drafts    MiB   load | caret  bare  ratio  gap  task  bare | first frame  bare  bare bundle | app: one reply  gap  store read  gap  parse | read+parse  gap  task  bare  task | first edit  gap");
  for (const row of rows) console.log(row);
  console.log(`over ${ROUNDS} round(s), medians: drafts | caret  bare  ratio  load | task to caret  bare  ratio  load | read+parse task  bare  ratio  load`);
  for (const size of SIZES) console.log(`${String(size).padStart(6)} | ${carets.get(size)!.summary()} | ${tasks.get(size)!.summary()} | ${readTasks.get(size)!.summary()}`);
}

/// Waits until the poem's syllable gutter shows a cell for most of its lines, so the keys land
/// in a poem whose gutter (and rhyme tints, where the lane has room for them) follow each one.
async function gutterShown(session: Session): Promise<{ cells: number; tints: number }> {
  return waitFor("the syllable gutter", async () => {
    const shown = await session.execute<{ cells: number; tints: number }>(
      "return { cells: document.querySelectorAll('.lane__cell').length, tints: document.querySelectorAll('.rhyme-tint').length };",
    );
    return shown.cells >= POEM_CELLS_SHOWN ? shown : undefined;
  }, SLOW_MS, 100);
}

/// Typing alone, into the long story and then into the long poem with its syllable gutter and
/// rhyme colours on (the preferences' defaults): for each, the small library typed once to warm
/// the machine, then ROUNDS rounds of the small library and each size, each typed once into the
/// same reopened draft.
async function typeOnly(driver: Driver, desk: DeskService, desktop: Desktop, owner: unknown): Promise<void> {
  const typeIn = (size: number, reopened: ReopenedDraft) =>
    attempt(driver, async () => {
      const library = writeLibrary(desk, desktop, libraryName, owner, size, reopened);
      const { session, launchedAt } = await launch(driver);
      await screenTimes(session, launchedAt, "editor", library.largest);
      await settled(session);
      if (reopened === "poem") {
        const shown = await gutterShown(session);
        step(`the gutter shows ${shown.cells} cells and ${shown.tints} rhyme tints`);
      }
      const typing = await typeIntoDraft(session, desktop);
      await typedWordsStored(session, library.largest);
      const commits = await commitOneByOne(session, desktop);
      await quit(driver, session);
      return { bytes: library.bytes, ...typing, commits };
    });
  const typeRounds = async (reopened: ReopenedDraft) => {
    step(`typing into the ${reopened} in a small library`);
    await typeIn(SMALL_LIBRARY, reopened);
    const rows: string[] = [];
    const p95Ratios = new Map<number, number[]>(SIZES.map((size) => [size, []]));
    const cpuRatios = new Map<number, number[]>(SIZES.map((size) => [size, []]));
    const tasks = new Map<number, number[]>(SIZES.map((size) => [size, []]));
    for (let round = 1; round <= ROUNDS; round++) {
      step(`round ${round} of ${ROUNDS}: typing into the ${reopened} in a small library`);
      const small = await typeIn(SMALL_LIBRARY, reopened);
      for (const size of SIZES) {
        step(`round ${round} of ${ROUNDS}: ${size} drafts: typing into the ${reopened}`);
        const row = await typeIn(size, reopened).then((typing) => {
          p95Ratios.get(size)!.push(typing.keyP95 / small.keyP95);
          cpuRatios.get(size)!.push(typing.pageMs / small.pageMs);
          tasks.get(size)!.push(typing.longestTask);
          return [
            String(size).padStart(6), (typing.bytes / 2 ** 20).toFixed(1).padStart(6),
            ms(typing.longestGap), ms(small.longestGap), ms(typing.longestTask), ms(small.longestTask),
            ms(typing.keyP95), ms(small.keyP95), ratio(typing.keyP95, small.keyP95),
            ms(typing.pageMs), ms(small.pageMs), ratio(typing.pageMs, small.pageMs),
            ms(typing.commits.taskMedian), ms(typing.commits.taskMax), ms(small.commits.taskMedian), ms(small.commits.taskMax),
            ms(typing.commits.pageMs), ms(small.commits.pageMs),
          ].join(" ");
        }).catch((failure: unknown) => `${String(size).padStart(6)}  failed: ${String(failure)}`);
        rows.push(row);
      }
    }
    return { rows, p95Ratios, cpuRatios, tasks };
  };
  const story = await typeRounds("story");
  const poem = await typeRounds("poem");
  console.log(`all times in ms; each beside the same draft typed into in a library of ${SMALL_LIBRARY} drafts in the same round`);
  for (const [what, typed] of [["the long story", story], ["the long poem, syllable gutter and rhyme colours on", poem]] as const) {
    console.log(what);
    console.log("drafts    MiB | frame gap  base | task  base | key→frame p95  base  ratio | page CPU  base  ratio | commit task med max  base med max | CPU/commit  base");
    for (const row of typed.rows) console.log(row);
    if (ROUNDS === 1) continue;
    console.log(`over ${ROUNDS} rounds: drafts | median p95 ratio | ratios | median task | tasks | median CPU ratio | ratios`);
    for (const size of SIZES) {
      const ratios = typed.p95Ratios.get(size)!;
      const cpu = typed.cpuRatios.get(size)!;
      const sizeTasks = typed.tasks.get(size)!;
      if (ratios.length === 0) continue;
      console.log([
        String(size).padStart(6), ratio(median(ratios), 1), ratios.map((r) => r.toFixed(2)).join(" "),
        ms(median(sizeTasks)), sizeTasks.map((t) => t.toFixed(0)).join(" "),
        ratio(median(cpu), 1), cpu.map((r) => r.toFixed(2)).join(" "),
      ].join(" | "));
    }
  }
}

async function main(): Promise<void> {
  await onBenchDesktop(async (desk, desktop, driver) => {
    liveDriver = driver;
    liveDesk = desk;

    // A first start signs in and names the account's library file. Its first screen, signed
    // out, is timed against the bare view's first frame with the bundle loaded.
    step("first start, signed out");
    let { session, launchedAt } = await launch(driver);
    const signedOut = await screenTimes(session, launchedAt, "signedOut");
    await signIn(session, DEMO.email, DEMO.password);
    await waitForEngine(session);
    await quit(driver, session);
    const signedIn = signedInLibrary(desktop);
    libraryName = signedIn.name;
    const { owner } = signedIn;
    const record = await keychainToken(desktop);
    if (record === null) throw new Error("no session token in the keychain after sign-in");
    const token = (JSON.parse(record) as { token: string }).token;
    const signedOutLoad = load();
    const signedOutBare = await bareOpenOf(desk, desktop, owner, SMALL_LIBRARY);

    if (OPEN_ONLY) {
      await openOnly(driver, desk, desktop, owner);
      return;
    }
    if (TYPE_ONLY) {
      await typeOnly(driver, desk, desktop, owner);
      return;
    }

    // Typing's baseline: the same largest draft in a small library, typed into twice. The first
    // typing of a run is slowed by whatever the machine has not loaded yet, so the second is kept.
    step("typing in a small library");
    let library = writeLibrary(desk, desktop, libraryName, owner, SMALL_LIBRARY);
    const typeInSmall = () =>
      attempt(driver, async () => {
        ({ session, launchedAt } = await launch(driver));
        await screenTimes(session, launchedAt, "editor", library.largest);
        await settled(session);
        const typing = await typeIntoDraft(session, desktop);
        await quit(driver, session);
        return typing;
      });
    await typeInSmall();
    const smallTyping = await typeInSmall();

    const rows: string[] = [];
    for (const size of SIZES) {
      const row = await attempt(driver, async () => {
        step(`${size} drafts: open, typing, edits`);
        library = writeLibrary(desk, desktop, libraryName, owner, size);
        const fileBytes = readFileSync(libraryPath(desktop));

        ({ session, launchedAt } = await launch(driver));
        const open = await screenTimes(session, launchedAt, "caret", library.largest);
        await settled(session);
        const typing = await typeIntoDraft(session, desktop);
        await typedWordsStored(session, library.largest);
        const saves = desk.control.log().filter((e) => e.method === "PUT");
        step(`saves while typing: ${saves.length}, statuses ${[...new Set(saves.map((e) => e.status))].join(" ")}`);
        await setPageOnline(session, false);
        const edit = await timeEdits(session, library.other);
        await quit(driver, session);
        const bare = await bareOpenOf(desk, desktop, owner, size);
        const plain = median(Array.from({ length: EDIT_ROUNDS }, () => durableWrite(dataDir(desktop), "bench-plain.json", fileBytes)));
        rmSync(join(dataDir(desktop), "bench-plain.json"));

        // A first start on this machine: the service has every draft, the library file is gone.
        rmSync(libraryPath(desktop));
        writePrefs(desktop, null);
        step(`${size} drafts: import`);
        const fetched = await fetchEveryDraft(token);
        const sinceImport = desk.control.log().length;
        const { result: imported, writes } = await watchWrites(desktop, () => timeImport(size, sinceImport));
        const written = writes.reduce((sum, bytes) => sum + bytes, 0);
        const finalBytes = statSync(libraryPath(desktop)).size;
        return [
          String(size).padStart(6),
          (fileBytes.length / 2 ** 20).toFixed(1).padStart(6), load(),
          ms(open.shown), ms(bare.caret), ratio(open.shown, bare.caret), ms(open.longestGap), ms(open.longestTask), ms(bare.caretTask),
          ms(typing.longestGap), ms(smallTyping.longestGap), ms(typing.keyP95), ms(smallTyping.keyP95), ratio(typing.keyP95, smallTyping.keyP95),
          ms(typing.pageMs), ms(smallTyping.pageMs), ratio(typing.pageMs, smallTyping.pageMs),
          ms(edit), ms(plain), ratio(edit, plain),
          imported === null ? "unfinished" : `${ms(imported)} ${ms(fetched)} ${ratio(imported, fetched)}`,
          String(writes.length).padStart(6), (written / 2 ** 20).toFixed(1).padStart(7), ratio(written, finalBytes),
        ].join(" ");
      }).catch((failure: unknown) => `${String(size).padStart(6)}  failed: ${String(failure)}`);
      rows.push(row);
    }

    console.log("all times in ms; each measure beside its baseline from this run, then their ratio; open→caret beside the bare web view");
    console.log("reading, parsing and showing the same file (launches from each program's process start); `open` repeats it over rounds");
    console.log("drafts    MiB   load | open→caret  bare  ratio  gap  task  bare | typing gap  base  key→frame p95  base  ratio  page CPU  base  ratio | edit→durable  plain  ratio | import  fetch  ratio | writes  MiB  ×file");
    for (const row of rows) console.log(row);
    console.log();
    console.log(`first screen signed out ${signedOut.shown.toFixed(0)} ms, the bare view's first frame with the same bundle loaded ${signedOutBare.bundleFrame.toFixed(0)} ms, ratio ${(signedOut.shown / signedOutBare.bundleFrame).toFixed(2)}, load ${signedOutLoad.trim()} (one round)`);
    console.log("production script modules (bytes):");
    for (const { file, raw, gzip } of bundleSizes()) console.log(`  ${file.padEnd(32)} ${String(raw).padStart(9)} raw ${String(gzip).padStart(8)} gzip`);
  });
}

await main();

/// Where the page's long tasks go while a writer types steadily into the largest draft of a large
/// library, in the real web view of a test-hook build: a minute of real keys at 10 a second with
/// commits landing and their saves answered by the stand-in, into the same draft in a library of
/// ten drafts (the baseline) and of each size asked for, in turns over several rounds. For each
/// typing it lists every task over 50 ms (a gap between two ticks of a 5 ms timer) and the stored-
/// draft events that fell inside it; the page's main-thread time (its own work, steady on a busy
/// machine where the tasks are mostly waits for a processor); for each stored-draft event the
/// time until the page's next task (what the views did with it); and the script engine's
/// collections while typing, from its own log: how many were full, the longest pause and all of
/// them together. Prints figures; asserts nothing.
///
/// With TYPING_PERF=/dir, perf samples the page's main thread during each typing into
/// /dir/perf-<drafts>.data, with compiled script named through the script engine's JIT dump
/// (`perf inject --jit -i perf-2800.data -o perf-2800.jit.data`, then `perf report`): the time
/// is in whatever the samples name, script, style and layout, painting or the collector. This
/// turns the web process's sandbox off so it can write the dump.
///
///   unshare --net bash -c 'ip link set lo up; ip route add default dev lo; LUMENO_APP=/abs/build/test/lumeno npx tsx scripts/bench/typing-tasks.ts [--rounds=N] [--seconds=S] [sizes...]'
///
/// It holds the stand-in's fixed port, so run it in a network namespace of its own.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { loadavg } from "node:os";
import { startDesktop, type Desktop } from "../../e2e/harness/desktop";
import { DEMO, startStandIn } from "../../e2e/harness/deskService";
import { callHook } from "../../e2e/harness/page";
import { groupMembers, readProcFile, start, stopEverything, waitFor } from "../../e2e/harness/processes";
import { Driver, elementCentre, type Session } from "../../e2e/harness/webdriver";
import { signIn, waitForEngine } from "../../e2e/harness/writer";
import { clickAt, theWindowTitled, windowOrigin } from "../../e2e/harness/x11";
import { appBinary } from "../../e2e/harness/app";
import { dataDir, writeLibrary } from "./seeded-library";

const flag = (name: string) => process.argv.map((arg) => new RegExp(`^--${name}=(\\d+)$`).exec(arg)?.[1]).find((n) => n !== undefined);
const ROUNDS = Number(flag("rounds") ?? 1);
const SECONDS = Number(flag("seconds") ?? 60);
const SIZE_ARGS = process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
const SIZES = SIZE_ARGS.length > 0 ? SIZE_ARGS.map(Number) : [2_800];
const SMALL_LIBRARY = 10;
const PERF_DIR = process.env.TYPING_PERF;
/// A task longer than this is listed.
const LONG_TASK_MS = 50;
/// One key press every this many milliseconds: 10 keys a second.
const KEY_EVERY_MS = 100;
const SLOW_MS = 600_000;
const TYPED = Array.from({ length: SECONDS * (1000 / KEY_EVERY_MS) }, (_, i) => (i % 6 === 5 ? " " : "abcdefghij"[i % 10])).join("");

const step = (what: string) => console.error(`${new Date().toISOString().slice(11, 19)} ${what}`);
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/// Installed in the page once the library is shown: a 5 ms timer whose long gaps are the long
/// tasks, and the time of every stored-draft event the engine delivers.
const PROBE = `
  const engine = window.__lumenoTest.engine().trashEngine();
  const probe = { gaps: [], events: [], rendered: [], last: performance.now() };
  const channel = new MessageChannel();
  const waiting = [];
  channel.port1.onmessage = () => { const at = waiting.shift(); probe.rendered.push([at, performance.now() - at]); };
  setInterval(() => {
    const now = performance.now();
    if (now - probe.last > ${LONG_TASK_MS}) probe.gaps.push([probe.last, now]);
    probe.last = now;
  }, 5);
  engine.subscribe((event) => {
    if (event.type !== "document") return;
    const at = performance.now();
    probe.events.push(at);
    waiting.push(at);
    channel.port2.postMessage(null);
  });
  window.__typingProbe = probe;
`;

interface Typed {
  gaps: Array<[number, number]>;
  events: number[];
  /// For each stored-draft event, the time until the page's next task.
  rendered: number[];
  /// The page's main-thread time while typing, in milliseconds.
  pageMs: number;
  gcs: string[];
  seconds: number;
}

/// Milliseconds the page's web process has spent on its main thread, where every script, style,
/// layout and paint of the page runs: on a busy machine a task's length is mostly its wait for a
/// processor, this is the page's own work.
function pageThreadMs(driver: Driver): number {
  const pid = pagePid(driver);
  const stat = readProcFile(pid, `task/${pid}/schedstat`);
  if (stat === null) throw new Error("the page's web process has ended");
  return Number(stat.split(" ")[0]) / 1e6;
}

function pagePid(driver: Driver): number {
  // The kernel keeps fifteen characters of a command's name.
  const pid = groupMembers(driver.process.pid).find((member) => (readProcFile(member, "comm") ?? "").trim() === "WebKitWebProces");
  if (pid === undefined) throw new Error("the page's web process was not found");
  return pid;
}

/// The script engine's garbage-collection log lines the web process wrote since `from` chars.
function gcLines(driver: Driver, from: number): string[] {
  return driver.process.stderr.slice(from).split("\n").filter((line) => /GC/.test(line));
}

async function typeOnce(driver: Driver, desk: Awaited<ReturnType<typeof startStandIn>>, desktop: Desktop, libraryName: string, owner: unknown, size: number): Promise<Typed> {
  writeLibrary(desk, desktop, libraryName, owner, size);
  const session = await driver.session(appBinary());
  try {
    await session.waitForReady(SLOW_MS);
    await waitForEngine(session, SLOW_MS);
    await waitFor("the start-up refresh to end", async () =>
      (await session.execute<boolean>("const e = window.__lumenoTest.engine(); return e.lastPullAt !== null && !e.refreshing;")) ? true : undefined, SLOW_MS);
    await waitFor("the reopened draft", async () => (await session.execute<boolean>("return document.querySelector(\".ProseMirror[contenteditable='true'] p\") !== null;")) ? true : undefined, SLOW_MS);
    await session.execute(PROBE);

    const window = await theWindowTitled(desktop, "Lumeno");
    const centre = await elementCentre(session, ".ProseMirror p", await windowOrigin(desktop, window));
    await clickAt(desktop, centre.x, centre.y);
    const logFrom = driver.process.stderr.length;
    const from = (await callHook<{ now: number }>(session, "pageClock")).now;
    const pageBefore = pageThreadMs(driver);
    const perf = PERF_DIR
      ? start("perf", "perf", ["record", "-k", "1", "--call-graph", "fp", "-F", "999", "-t", String(pagePid(driver)), "-o", join(PERF_DIR, `perf-${size}.data`)])
      : null;

    const { code } = await start("xdotool", "xdotool", ["type", "--delay", String(2 * KEY_EVERY_MS), "--", TYPED], { env: desktop.env }).exitWithin(SLOW_MS);
    if (code !== 0) throw new Error(`xdotool type failed (${code})`);
    // The last commit lands after the last key.
    await new Promise((resolve) => setTimeout(resolve, 2_000));
    const pageMs = pageThreadMs(driver) - pageBefore;
    if (perf) {
      process.kill(perf.pid, "SIGINT");
      await perf.exitWithin(SLOW_MS);
    }
    const probe = await session.execute<{ gaps: Array<[number, number]>; events: number[]; rendered: Array<[number, number]>; last: number }>(
      "return window.__typingProbe;",
    );
    return {
      gaps: probe.gaps.filter(([, end]) => end >= from),
      events: probe.events.filter((at) => at >= from),
      rendered: probe.rendered.filter(([at]) => at >= from).map(([, ms]) => ms),
      pageMs,
      gcs: gcLines(driver, logFrom),
      seconds: (probe.last - from) / 1000,
    };
  } finally {
    await session.delete();
  }
}

function describe(label: string, typed: Typed): string {
  const lines = [
    `${label}: ${typed.gaps.length} tasks over ${LONG_TASK_MS} ms in ${typed.seconds.toFixed(0)} s, page main thread ${typed.pageMs.toFixed(0)} ms, ` +
      `${typed.events.length} stored-draft events (views done after median ${median(typed.rendered).toFixed(1)} ms, longest ${Math.max(...typed.rendered).toFixed(1)}), ${typed.gcs.length} GC log lines`,
  ];
  for (const [start, end] of typed.gaps) {
    const near = typed.events.filter((at) => at >= start - 5 && at <= end + 5).length;
    lines.push(`  ${(end - start).toFixed(0).padStart(4)} ms at ${(start / 1000).toFixed(1)} s; stored-draft events inside: ${near}`);
  }
  return lines.join("\n");
}

async function main(): Promise<void> {
  const desk = await startStandIn();
  try {
    const desktop = await startDesktop({ keyring: true });
    // The script engine logs each collection with its kind and length on the web process's
    // standard error, which the driver hands on.
    desktop.env.JSC_logGC = "1";
    if (PERF_DIR) {
      // Compiled script is named for perf through the script engine's JIT dump.
      desktop.env.JSC_useJITDump = "1";
      desktop.env.JSC_jitDumpDirectory = PERF_DIR;
      // The web process's sandbox would keep it from writing there.
      desktop.env.WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS = "1";
    }
    const driver = await Driver.start(desktop);
    step("first start, signed out");
    const first = await driver.session(appBinary());
    await first.waitForReady(SLOW_MS);
    await signIn(first, DEMO.email, DEMO.password);
    await waitForEngine(first);
    await first.delete();
    const libraryName = readdirSync(dataDir(desktop)).find((n) => /^lumeno-desk-.*\.json$/.test(n))!;
    const owner = (JSON.parse(readFileSync(join(dataDir(desktop), libraryName), "utf8")) as { owner: unknown }).owner;

    const counts = new Map<number, number[]>([[SMALL_LIBRARY, []], ...SIZES.map((size) => [size, []] as [number, number[]])]);
    const longest = new Map<number, number[]>([[SMALL_LIBRARY, []], ...SIZES.map((size) => [size, []] as [number, number[]])]);
    const pageMs = new Map<number, number[]>([[SMALL_LIBRARY, []], ...SIZES.map((size) => [size, []] as [number, number[]])]);
    for (let round = 1; round <= ROUNDS; round++) {
      for (const size of [SMALL_LIBRARY, ...SIZES]) {
        step(`round ${round} of ${ROUNDS}: ${size} drafts, ${SECONDS} s of typing (load ${loadavg().map((l) => l.toFixed(1)).join(" ")})`);
        const typed = await typeOnce(driver, desk, desktop, libraryName, owner, size);
        console.log(describe(`round ${round}, ${size} drafts`, typed));
        const pauses = typed.gcs.flatMap((line) => [...line.matchAll(/[ ,]p=([\d.]+)ms/g)].map((m) => Number(m[1])));
        const full = typed.gcs.filter((line) => line.includes("FullCollection")).length;
        console.log(`  collections: ${full} full; pauses ${pauses.length}, longest ${Math.max(0, ...pauses).toFixed(1)} ms, together ${pauses.reduce((a, b) => a + b, 0).toFixed(0)} ms`);
        counts.get(size)!.push(typed.gaps.length);
        longest.get(size)!.push(Math.max(0, ...typed.gaps.map(([s, e]) => e - s)));
        pageMs.get(size)!.push((typed.pageMs * 60) / typed.seconds);
      }
    }
    console.log(`over ${ROUNDS} rounds (load ${loadavg().map((l) => l.toFixed(1)).join(" ")}): drafts | median tasks over ${LONG_TASK_MS} ms per minute | each | median longest task | each | median page main-thread ms per minute | each`);
    for (const [size, n] of counts) {
      const perMinute = n.map((c) => (c * 60) / SECONDS);
      console.log(`${String(size).padStart(6)} | ${median(perMinute).toFixed(1)} | ${perMinute.map((c) => c.toFixed(1)).join(" ")} | ${median(longest.get(size)!).toFixed(0)} | ${longest.get(size)!.map((l) => l.toFixed(0)).join(" ")} | ${median(pageMs.get(size)!).toFixed(0)} | ${pageMs.get(size)!.map((l) => l.toFixed(0)).join(" ")}`);
    }
  } finally {
    await stopEverything();
    await desk.close();
  }
}

main().catch((failure: unknown) => {
  console.error(failure);
  process.exitCode = 1;
});

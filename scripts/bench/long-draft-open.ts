/// What opening a long draft made in the running window costs, in the real web view of a
/// test-hook build: the writer signs in on a fresh profile, a story of 300 paragraphs (or the
/// count given) is made through the live engine, as a paste into a new draft makes it, and the
/// desk is opened on it; then a second such draft is opened in the same window. Each round
/// starts the application twice on fresh profiles, once rasterising as the host chooses for this
/// machine and once with WebKit's GPU raster forced (what the host did before it chose), and
/// prints for each open:
///
/// - shown: the route change → the first frame with every paragraph in the editor;
/// - gap: the longest gap between two animation frames from the route change until a second
///   after that frame (the time the window drew nothing);
/// - task: the longest gap between two ticks of a 10 ms timer over the same span (the longest
///   task: the page held by its own scripts, drawing or not);
///
/// and the page's web process's CPU time on its GPU raster threads over the first open. Then the
/// median of each. Prints figures; asserts nothing.
///
///   unshare --net bash -c 'ip link set lo up; ip route add default dev lo; LUMENO_APP=/abs/build/test/lumeno npx tsx scripts/bench/long-draft-open.ts [paragraphs] [rounds]'
///
/// It holds the stand-in's fixed port, so run it in a network namespace of its own.
import { readdirSync } from "node:fs";
import { startDesktop, type Desktop } from "../../e2e/harness/desktop";
import { DEMO, startStandIn } from "../../e2e/harness/deskService";
import { groupMembers, readProcFile, stopEverything } from "../../e2e/harness/processes";
import { Driver, type Session } from "../../e2e/harness/webdriver";
import { openWindow, signIn, waitForEngine, waitForPage } from "../../e2e/harness/writer";

const PARAGRAPHS = Number(process.argv[2] ?? 300);
const ROUNDS = Number(process.argv[3] ?? 3);
/// How long after the draft first shows the page is still watched: work the open leaves for
/// later frames counts too.
const AFTER_MS = 1_000;
/// The variable WebKit's web processes read to rasterise on the CPU; "0" keeps GPU raster.
const CPU_RASTER = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

const paragraph = (n: number) => `Paragraph ${n}: the tide came in at noon and stayed until the lamps were lit along the harbour wall.`;
const STORY = {
  type: "doc",
  content: Array.from({ length: PARAGRAPHS }, (_, n) => ({ type: "paragraph", content: [{ type: "text", text: paragraph(n) }] })),
};

const step = (what: string) => console.error(`${new Date().toISOString().slice(11, 19)} ${what}`);
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

interface Open {
  shown: number;
  gap: number;
  task: number;
}

/// Milliseconds the page's web process has spent on its GPU raster threads.
function gpuRasterMs(driver: Driver): number {
  let total = 0;
  for (const pid of groupMembers(driver.process.pid)) {
    // The kernel keeps fifteen characters of a command's name.
    if ((readProcFile(pid, "comm") ?? "").trim() !== "WebKitWebProces") continue;
    for (const tid of readdirSync(`/proc/${pid}/task`)) {
      if ((readProcFile(pid, `task/${tid}/comm`) ?? "").trim() !== "SkiaGPUWorker") continue;
      const stat = readProcFile(pid, `task/${tid}/schedstat`);
      if (stat !== null) total += Number(stat.split(" ")[0]) / 1e6;
    }
  }
  return total;
}

/// Makes the draft, lets the page settle, opens it and watches the frames.
async function openDraft(session: Session): Promise<Open> {
  const localId = await session.execute<string>(`
    const engine = window.__lumenoTest.engine();
    const created = await engine.createDocument("story");
    await engine.edit(created.localId, { contentJson: arguments[0] });
    await new Promise((resolve) => setTimeout(resolve, 500));
    return created.localId;
  `, [STORY]);
  const open = await session.execute<Open>(`
    const [localId, paragraphs, afterMs] = arguments;
    const hooks = window.__lumenoTest;
    const from = performance.now();
    window.location.hash = "#/desk/" + localId;
    const shownAt = await new Promise((resolve) => {
      const look = (at) => document.querySelectorAll(".writing__body .ProseMirror > p").length === paragraphs ? resolve(at) : requestAnimationFrame(look);
      requestAnimationFrame(look);
    });
    await new Promise((resolve) => setTimeout(resolve, afterMs));
    const to = performance.now();
    return { shown: shownAt - from, gap: hooks.longestFrameGap(from, to), task: hooks.longestTickGap(from, to) };
  `, [localId, PARAGRAPHS, AFTER_MS]);
  await session.execute(`window.location.hash = "#/";`);
  await waitForPage(session, "the library", "return document.querySelector('.writing__body') === null;");
  return open;
}

interface Round {
  first: Open;
  second: Open;
  raster: number;
}

/// A fresh profile, a sign-in and two opens; `gpu` forces WebKit's GPU raster.
async function round(gpu: boolean): Promise<Round> {
  let desktop: Desktop | null = null;
  try {
    desktop = await startDesktop({ keyring: true });
    if (gpu) desktop.env[CPU_RASTER] = "0";
    const driver = await Driver.start(desktop);
    const session = await openWindow(driver);
    await signIn(session, DEMO.email, DEMO.password);
    await waitForEngine(session);
    const before = gpuRasterMs(driver);
    const first = await openDraft(session);
    const raster = gpuRasterMs(driver) - before;
    const second = await openDraft(session);
    await session.delete();
    return { first, second, raster };
  } finally {
    await stopEverything();
    await desktop?.stop();
  }
}

async function main(): Promise<void> {
  const desk = await startStandIn();
  const rows: Record<"host" | "gpu", Round[]> = { host: [], gpu: [] };
  try {
    for (let i = 0; i < ROUNDS; i++) {
      for (const mode of ["host", "gpu"] as const) {
        step(`round ${i + 1} of ${ROUNDS}: ${mode === "host" ? "raster as the host chooses" : "GPU raster forced"}`);
        rows[mode].push(await round(mode === "gpu"));
      }
    }
  } finally {
    await desk.close();
  }
  const ms = (n: number) => n.toFixed(0).padStart(7);
  const line = (r: Round) => `${ms(r.first.shown)} ${ms(r.first.gap)} ${ms(r.first.task)} ${ms(r.raster)} | ${ms(r.second.shown)} ${ms(r.second.gap)} ${ms(r.second.task)}`;
  console.log(`a story of ${PARAGRAPHS} paragraphs made in the running window, then opened; all times in ms`);
  console.log("raster          | first open: shown     gap    task  GPU raster CPU | second open: shown  gap    task");
  for (const mode of ["host", "gpu"] as const) {
    const name = mode === "host" ? "host's choice" : "GPU forced";
    for (const r of rows[mode]) console.log(`${name.padEnd(15)} |             ${line(r)}`);
    const of = (pick: (r: Round) => number) => median(rows[mode].map(pick));
    console.log(`${"  median".padEnd(15)} |             ${line({
      first: { shown: of((r) => r.first.shown), gap: of((r) => r.first.gap), task: of((r) => r.first.task) },
      second: { shown: of((r) => r.second.shown), gap: of((r) => r.second.gap), task: of((r) => r.second.task) },
      raster: of((r) => r.raster),
    })}`);
  }
}

await main();

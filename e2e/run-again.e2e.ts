/// The run command twice: the stand-in started as the run script starts it, with its state in a
/// file; a poem written with real keys; the application and the stand-in stopped; both started
/// again. The poem is still in the writer's library with its words and keeps syncing, and its
/// gutter shows the rhyme letters and colours of both stanzas.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { DEMO, DEVELOPMENT_PORT } from "./harness/deskService";
import { startDesktop, type Desktop } from "./harness/desktop";
import { start, stopEverything, waitFor, type Started } from "./harness/processes";
import { reportFailure } from "./harness/failure";
import { Driver, type Session } from "./harness/webdriver";
import { clickElement, listedDrafts, openWindow, signIn, waitForDraft, waitForEngine, waitForSession, write } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

const REPO = resolve(import.meta.dirname, "..");
const SERVICE = `http://127.0.0.1:${DEVELOPMENT_PORT}`;

const STANZAS = ["The tide came in at noon", "and left the harbour bright", "", "we walked beneath the moon", "and named the boats by light"];

interface ServiceDraft {
  id: number;
  title: string;
  body: string;
}

let desktop: Desktop | null = null;
let scratch: string | null = null;
let session: Session | null = null;

afterEach(async (context) => {
  try {
    if (context.task.result?.state === "fail") await reportFailure(session, context.task.name);
  } finally {
    await stopEverything();
    await desktop?.stop();
    if (scratch !== null) rmSync(scratch, { recursive: true, force: true });
    desktop = null;
    scratch = null;
    session = null;
  }
});

/// The stand-in as scripts/run.sh starts it: its bundle, its own process group, its state in
/// `stateFile`; with its control surface open, which the journey reads.
async function startStandIn(stateFile: string): Promise<Started> {
  const bundle = execFileSync(process.execPath, ["dev/desk-service/bundle.mjs", "build/desk-service"], { cwd: REPO, encoding: "utf8" }).trim();
  const service = start("desk-service", process.execPath, [bundle], {
    cwd: REPO,
    env: { ...process.env, DESK_SERVICE_STATE: stateFile, DESK_SERVICE_PORT: String(DEVELOPMENT_PORT), DESK_SERVICE_CONTROL: "1" },
  });
  await waitFor("the stand-in to listen", async () => {
    if (!service.running) throw new Error(`the stand-in exited: ${service.stderr}`);
    try {
      return (await fetch(`${SERVICE}/__control/drafts`)).ok ? true : undefined;
    } catch {
      return undefined;
    }
  }, 60_000, 200);
  return service;
}

async function serviceDrafts(): Promise<ServiceDraft[]> {
  return ((await (await fetch(`${SERVICE}/__control/drafts`)).json()) as { drafts: ServiceDraft[] }).drafts;
}

function waitForServiceWords(id: number, words: string): Promise<true> {
  return waitFor(`the service's draft ${id} to hold the words`, async () =>
    (await serviceDrafts()).find((d) => d.id === id)?.body === words ? true : undefined);
}

/// The gutter's cells as the writer sees them (each one's rhyme letter), and the family of each
/// tinted end word.
function gutterShown(page: Session) {
  return page.execute<{ cells: { letter: string | null }[]; tints: { word: string; family: string }[] }>(`
    const cells = [...document.querySelectorAll(".lane__cell")].map((cell) => ({
      letter: cell.querySelector(".lane__letter")?.textContent ?? null,
    }));
    const tints = [...document.querySelectorAll(".ProseMirror .rhyme-tint")].map((span) => ({
      word: span.textContent,
      family: [...span.classList].find((c) => c.startsWith("rhyme-tint--"))?.slice("rhyme-tint--".length) ?? "",
    }));
    return { cells, tints };
  `);
}

describe("running the application again", () => {
  it("finds the poem written in the first run, with its words, still syncing", { timeout: 600_000 }, async () => {
    scratch = mkdtempSync(join(tmpdir(), "lumeno-run-again-"));
    const stateFile = join(scratch, "desk-service", "state.json");
    let service = await startStandIn(stateFile);
    desktop = await startDesktop({ keyring: true });
    const driver = await Driver.start(desktop);

    // First run: sign in, start a poem from the keyboard and type two stanzas.
    session = await openWindow(driver);
    await signIn(session, DEMO.email, DEMO.password);
    await waitForEngine(session);
    await focus(desktop, await theWindowTitled(desktop, "Lumeno"));
    await pressKey(desktop, "ctrl+n");
    await waitFor("the New menu", async () => ((await session!.execute<boolean>("return document.querySelector('[role=menu]') !== null;")) ? true : undefined));
    await pressKey(desktop, "Return");
    await waitFor("the title to take focus", async () =>
      (await session!.execute<boolean>("return document.activeElement?.matches('.writing__title') ?? false;")) ? true : undefined);
    await typeText(desktop, "Harbour at Noon");
    await clickElement(desktop, session, ".ProseMirror");
    await waitFor("the caret in the body", async () =>
      (await session!.execute<boolean>("return document.activeElement?.closest('.ProseMirror') != null;")) ? true : undefined);
    for (const [i, line] of STANZAS.entries()) {
      if (i > 0) await pressKey(desktop, "Return");
      if (line !== "") await typeText(desktop, line);
    }
    const words = STANZAS.join("\n");
    const poem = await waitForDraft(session, "the poem to reach the service", (d) => d.words === words && d.syncState === "synced");
    expect(poem.id).not.toBeNull();
    await waitForServiceWords(poem.id!, words);

    // The gutter reads the service's analysis: a cell per written line, the rhymes lettered
    // across the stanza break and their end words tinted in the rhyme's colour.
    const gutter = await waitFor("the gutter with its rhyme letters and tints", async () => {
      const shown = await gutterShown(session!);
      return shown.cells.length === 4 && shown.cells.every((c) => c.letter !== null) && shown.tints.length === 4 ? shown : undefined;
    }, 60_000, 250);
    expect(gutter.cells.map((c) => c.letter)).toEqual(["A", "B", "A", "B"]);
    expect(gutter.tints).toEqual([
      { word: "noon", family: "a" },
      { word: "bright", family: "b" },
      { word: "moon", family: "a" },
      { word: "light", family: "b" },
    ]);
    const shots = join(tmpdir(), "lumeno-e2e-screenshots");
    mkdirSync(shots, { recursive: true });
    writeFileSync(join(shots, "two-stanza-gutter.png"), await session.screenshot());

    // Stop the application, then the stand-in, as closing the window ends the run script.
    await session.delete();
    session = null;
    await service.stop();
    expect(service.running).toBe(false);

    // Second run: the stand-in reads its file; the application starts signed in.
    service = await startStandIn(stateFile);
    expect((await serviceDrafts()).find((d) => d.id === poem.id)).toMatchObject({ title: "Harbour at Noon", body: words });
    session = await openWindow(driver);
    await waitForSession(session, "signed-in");
    await waitForEngine(session);
    const again = await waitForDraft(session, "the poem in the library", (d) => d.localId === poem.localId && d.syncState === "synced");
    expect(again).toMatchObject({ id: poem.id, words, serverGoneAt: null, conflict: null });
    expect((await listedDrafts(session)).filter((d) => d.serverGoneAt !== null)).toEqual([]);

    const more = `${words}\nthe tide went out at one`;
    await write(session, poem.localId, more);
    await waitForServiceWords(poem.id!, more);
    await waitForDraft(session, "the new line synced", (d) => d.localId === poem.localId && d.words === more && d.syncState === "synced");
  });
});

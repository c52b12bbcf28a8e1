/// How the cost of a durable library write grows with the library: for libraries of 100, 1,000
/// and 10,000 drafts of typical length, the time from an edit handed to the engine in the real
/// web view until the engine reports it stored (the host's temporary file, fsync, rename and
/// directory sync behind `store_write`), beside a plain write + fsync + rename of the same bytes
/// from this process, measured in the same run. Prints figures; asserts nothing.
///
///   LUMENO_APP=/abs/path/to/test-hook/lumeno npx tsx scripts/bench/library-write.ts [sizes...]
import { randomUUID } from "node:crypto";
import { readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { textToDoc } from "../../dev/desk-service/src/contract";
import { createDraft } from "../../dev/desk-service/src/state";
import { startDesktop, type Desktop } from "../../e2e/harness/desktop";
import { DEMO, startStandIn } from "../../e2e/harness/deskService";
import { stopEverything, waitFor } from "../../e2e/harness/processes";
import { Driver, type Session } from "../../e2e/harness/webdriver";
import { median, typicalText } from "./typical-drafts";
import { openWindow, setPageOnline, signIn, waitForEngine, waitForSession } from "../../e2e/harness/writer";
import { durableWrite } from "./durable-write";

const SIZES = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [100, 1_000, 10_000];
/// Edits timed per library size; the median is printed.
const ROUNDS = 9;

function libraryDir(desktop: Desktop): string {
  return join(desktop.env.XDG_DATA_HOME!, "com.lumeno.desktop");
}

function libraryPath(desktop: Desktop): string {
  const name = readdirSync(libraryDir(desktop)).find((n) => /^lumeno-desk-.*\.json$/.test(n));
  if (name === undefined) throw new Error("no library file after sign-in");
  return join(libraryDir(desktop), name);
}


/// Times `ROUNDS` edits of one draft through the live engine, each until its promise settles.
/// One script per edit: a large library's edits together would outlast the driver's script
/// time-out.
async function timeEdits(session: Session, localId: string): Promise<number[]> {
  const times: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    times.push(await session.execute<number>(`
      const [localId, round] = arguments;
      const content = [{ type: "paragraph", content: [{ type: "text", text: "A new first line, round " + round }] }];
      const started = performance.now();
      await window.__lumenoTest.engine().edit(localId, { contentJson: { type: "doc", content } });
      return performance.now() - started;
    `, [localId, round]));
  }
  return times;
}

async function main(): Promise<void> {
  const desk = await startStandIn();
  let desktop: Desktop | null = null;
  try {
    desktop = await startDesktop({ keyring: true });
    const driver = await Driver.start(desktop);

    // A first start signs in and names the account's library file.
    let session = await openWindow(driver);
    await signIn(session, DEMO.email, DEMO.password);
    await waitForEngine(session);
    await session.delete();
    const file = libraryPath(desktop);
    const owner = (JSON.parse(readFileSync(file, "utf8")) as { owner: unknown }).owner;

    console.log("drafts   file MiB   edit→stored ms (median)   plain write+fsync+rename ms (median)   ratio");
    for (const size of SIZES) {
      // The service and the library file hold the same drafts, so the start finds nothing to do.
      desk.control.reset();
      const state = desk.control.state;
      for (const draft of [...state.drafts.values()]) state.drafts.delete(draft.id);
      const documents: Record<string, unknown> = {};
      const at = Date.now();
      const iso = new Date(at).toISOString();
      for (let i = 0; i < size; i++) {
        const { kind, text } = typicalText(i);
        const localId = randomUUID();
        const contentJson = textToDoc(text, kind);
        const draft = createDraft(state, { ownerId: "demo-writer", kind, title: `Draft ${i}`, contentJson, projectId: null, clientId: localId, at });
        documents[localId] = {
          id: draft.id, localId, kind, title: draft.title, contentJson, body: draft.body, serverRev: draft.rev,
          dirty: false, syncState: "synced", conflict: null, projectId: null, formSlug: null, archivedAt: null,
          deletedAt: null, filingUpdatedAt: iso, adoptedRev: draft.rev, editedAt: iso, updatedAt: iso, lastError: null,
        };
      }
      writeFileSync(file, JSON.stringify({ owner, documents }), { mode: 0o600 });
      const edited = Object.keys(documents)[0]!;

      session = await openWindow(driver);
      await waitForSession(session, "signed-in");
      await waitForEngine(session, 300_000);
      await waitFor("the start-up refresh to end", async () =>
        (await session.execute<boolean>("const e = window.__lumenoTest.engine(); return e.documents.length > 0 && !e.refreshing;")) ? true : undefined, 300_000);
      // Offline, so no send and its reply write queue behind the timed edits.
      await setPageOnline(session, false);
      const edits = await timeEdits(session, edited);
      await session.delete();

      const bytes = readFileSync(file);
      const plain = Array.from({ length: ROUNDS }, () => durableWrite(libraryDir(desktop!), "bench-plain.json", bytes));
      rmSync(join(libraryDir(desktop), "bench-plain.json"));
      const e = median(edits);
      const p = median(plain);
      console.log(
        `${String(size).padStart(6)}   ${(bytes.length / 2 ** 20).toFixed(2).padStart(8)}   ${e.toFixed(1).padStart(23)}   ${p.toFixed(1).padStart(37)}   ${(e / p).toFixed(1).padStart(5)}`,
      );
    }
  } finally {
    await stopEverything();
    await desktop?.stop();
    await desk.close();
  }
}

await main();

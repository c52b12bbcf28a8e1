/// What a committed edit costs until it is durable, beside the least a durable write of the same
/// file costs: for libraries of about 0.1, 1 and 10 MB (30, 300 and 3,000 drafts of typical
/// length), the time from an edit handed to the engine in the real web view of a test-hook build
/// until the engine reports it stored (the page's work, the write command through the bridge,
/// the host's temporary file, fsync, rename and directory sync), and a plain write + fsync +
/// rename + directory fsync of the same bytes by this process, a separate program. The two are
/// taken in turns, a few edits then as many plain writes, so a machine busy with other work slows
/// both alike. Beside them, a round trip through the host that touches no file (`store_claim`,
/// answered from the host's blocking pool as a write is): what the bridge alone costs an edit.
/// Prints medians with the quartiles around them, the ratio of the medians and the machine's
/// load average; asserts nothing.
///
///   unshare --net bash -c 'ip link set lo up; ip route add default dev lo; LUMENO_APP=/abs/build/lumeno npx tsx scripts/bench/library-write.ts [--rounds=N] [sizes...]'
///
/// It holds the stand-in's fixed port, so run it in a network namespace of its own.
import { randomUUID } from "node:crypto";
import { readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { textToDoc } from "../../dev/desk-service/src/contract";
import { createDraft } from "../../dev/desk-service/src/state";
import { startDesktop, type Desktop } from "../../e2e/harness/desktop";
import { DEMO, startStandIn } from "../../e2e/harness/deskService";
import { stopEverything, waitFor } from "../../e2e/harness/processes";
import { Driver, type Session } from "../../e2e/harness/webdriver";
import { median, typicalText } from "./typical-drafts";
import { openWindow, setPageOnline, signIn, waitForEngine, waitForSession } from "../../e2e/harness/writer";
import { durableWrite } from "./durable-write";

const args = process.argv.slice(2);
const roundsArg = args.find((arg) => arg.startsWith("--rounds="));
const sizeArgs = args.filter((arg) => !arg.startsWith("--"));
const SIZES = sizeArgs.length > 0 ? sizeArgs.map(Number) : [30, 300, 3_000];
/// Edits, and plain writes, timed per library size.
const ROUNDS = roundsArg === undefined ? 21 : Number(roundsArg.slice("--rounds=".length));

function libraryDir(desktop: Desktop): string {
  return join(desktop.env.XDG_DATA_HOME!, "com.lumeno.desktop");
}

function libraryPath(desktop: Desktop): string {
  const name = readdirSync(libraryDir(desktop)).find((n) => /^lumeno-desk-.*\.json$/.test(n));
  if (name === undefined) throw new Error("no library file after sign-in");
  return join(libraryDir(desktop), name);
}


/// The page's clock has a whole-millisecond grain, so each round times this many edits, and as
/// many plain writes, and takes their mean.
const PER_ROUND = 5;

/// PER_ROUND edits of a draft through the live engine, one after another, each until its promise
/// settles; the mean, timed in the page.
function timeEdits(session: Session, localId: string, round: number): Promise<number> {
  return session.execute<number>(`
    const [localId, round, count] = arguments;
    const started = performance.now();
    for (let i = 0; i < count; i++) {
      const content = [{ type: "paragraph", content: [{ type: "text", text: "A new first line, round " + round + "." + i }] }];
      await window.__lumenoTest.engine().edit(localId, { contentJson: { type: "doc", content } });
    }
    return (performance.now() - started) / count;
  `, [localId, round, PER_ROUND]);
}

/// PER_ROUND plain durable writes of `bytes`; the mean.
function timePlainWrites(dir: string, bytes: Buffer): number {
  let total = 0;
  for (let i = 0; i < PER_ROUND; i++) total += durableWrite(dir, "bench-plain.json", bytes);
  return total / PER_ROUND;
}

/// PER_ROUND host calls that reach the blocking pool and touch no file; the mean, timed in the page.
function timeRoundTrips(session: Session): Promise<number> {
  return session.execute<number>(`
    const [count] = arguments;
    const started = performance.now();
    for (let i = 0; i < count; i++) await window.__lumenoTest.invoke("store_claim", {});
    return (performance.now() - started) / count;
  `, [PER_ROUND]);
}

/// The value at `fraction` of the sorted values.
function quantile(values: readonly number[], fraction: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * fraction))]!;
}

/// "median (first quartile–third quartile)".
function spread(values: readonly number[]): string {
  const q = (fraction: number) => quantile(values, fraction).toFixed(1);
  return `${q(0.5)} (${q(0.25)}–${q(0.75)})`;
}

const load = () => loadavg().map((n) => n.toFixed(1)).join(" ");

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

    console.log(`milliseconds; median (quartiles) over ${ROUNDS} rounds of the mean of ${PER_ROUND} edits, then of ${PER_ROUND} plain writes`);
    console.log("drafts   file MiB   edit→durable         plain write          ratio   host round trip   load average");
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
      // The first edit after the open hands the host the draft's group of records; not timed.
      await timeEdits(session, edited, -1);
      const loadBefore = load();
      const bytes = readFileSync(file);
      const edits: number[] = [];
      const plain: number[] = [];
      const trips: number[] = [];
      for (let round = 0; round < ROUNDS; round++) {
        edits.push(await timeEdits(session, edited, round));
        plain.push(timePlainWrites(libraryDir(desktop), bytes));
        trips.push(await timeRoundTrips(session));
      }
      const loadAfter = load();
      await session.delete();
      rmSync(join(libraryDir(desktop), "bench-plain.json"));
      console.log(
        [
          String(size).padStart(6),
          (bytes.length / 2 ** 20).toFixed(2).padStart(10),
          `   ${spread(edits).padEnd(21)}`,
          spread(plain).padEnd(20),
          (median(edits) / median(plain)).toFixed(1).padStart(5),
          `   ${spread(trips).padEnd(17)}`,
          ` ${loadBefore} → ${loadAfter}`,
        ].join(""),
      );
    }
  } finally {
    await stopEverything();
    await desktop?.stop();
    await desk.close();
  }
}

await main();

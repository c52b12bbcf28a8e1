/// What a change of the library costs the engine in Node, away from the web view: for libraries
/// of 100, 1,000 and 5,000 typical drafts (about 0.6, 6 and 30 MB),
///   - one edit of a draft until the engine reports it stored, with every library write made
///     durable on this disk (temporary file, fsync, rename, directory fsync), beside one plain
///     durable write of the same file from this process, with the ratio; the engine's own work
///     (everything but the durable writes, including turning the text into bytes), the
///     whole-file writes per edit and the bytes serialised per edit;
///   - a first sign-in's pull importing that many drafts from the stand-in (in this process, on
///     a free loopback port) into an empty library: time, whole-file writes, and bytes
///     serialised beside the final file size.
/// Prints figures; asserts nothing.
///
///   npx tsx scripts/bench/library-persist.ts [sizes...]
///
/// IMPORT_MAX=n leaves out the imports of libraries above n drafts (a library that writes the
/// file once per draft takes hours to import 5,000).
import { randomUUID } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { textToDoc } from "../../dev/desk-service/src/contract";
import { startDeskService } from "../../dev/desk-service/src/service";
import { DEMO_ACCOUNT } from "../../dev/desk-service/src/settings";
import { createDraft } from "../../dev/desk-service/src/state";
import { createEngine, createLibraryFiles, libraryFileName, type StoreIo } from "../../interface/src/writing-core";
import { createHttpTransport, type SyncTransport } from "../../interface/src/writing-core/transport";
import { median, typicalText } from "./typical-drafts";
import { durableWrite } from "./durable-write";

const SIZES = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [100, 1_000, 5_000];
const IMPORT_MAX = Number(process.env.IMPORT_MAX ?? Number.POSITIVE_INFINITY);
/// Edits timed per library size; the median is printed.
const ROUNDS = 11;


/// A byte channel over a folder that counts what the library hands it and how long the disk
/// takes, so the engine's own share can be told apart.
function countingIo(dir: string) {
  const tally = { writes: 0, bytes: 0, diskMs: 0 };
  const io: StoreIo = {
    read: async (name) => {
      try {
        return readFileSync(join(dir, name), "utf8");
      } catch (error) {
        if ((error as NodeJS.ErrnoException).code === "ENOENT") return null;
        throw error;
      }
    },
    write: async (name, pieces) => {
      // The text becomes bytes on the engine's side, as it must for any channel to the host.
      const bytes = Buffer.from(pieces.join(""), "utf8");
      const started = performance.now();
      durableWrite(dir, name, bytes);
      tally.diskMs += performance.now() - started;
      tally.writes += 1;
      tally.bytes += bytes.length;
    },
  };
  return { io, tally };
}

const OWNER = { origin: "http://localhost:3022", userId: DEMO_ACCOUNT.userId };
const FILE = libraryFileName(OWNER);

/// Nothing is sent during the edits: the engine is offline, and a call would be a fault here.
const OFFLINE: SyncTransport = new Proxy({} as SyncTransport, {
  get: () => () => Promise.reject(new Error("the edit bench sends nothing")),
});

/// A library file of `size` synced drafts, as a previous run would have left it.
function libraryText(size: number): { text: string; first: string } {
  const iso = new Date().toISOString();
  const documents: Record<string, unknown> = {};
  for (let i = 0; i < size; i++) {
    const { kind, text } = typicalText(i);
    const localId = randomUUID();
    documents[localId] = {
      id: i + 1, localId, kind, title: `Draft ${i}`, contentJson: textToDoc(text, kind), body: text, serverRev: 1,
      dirty: false, syncState: "synced", conflict: null, projectId: null, formSlug: null, archivedAt: null,
      deletedAt: null, filingUpdatedAt: iso, adoptedRev: 1, editedAt: iso, updatedAt: iso, lastError: null,
    };
  }
  return { text: JSON.stringify({ owner: OWNER, documents }), first: Object.keys(documents)[0]! };
}

async function benchEdits(size: number): Promise<void> {
  const dir = mkdtempSync(join(tmpdir(), "lumeno-persist-"));
  try {
    const { text, first } = libraryText(size);
    writeFileSync(join(dir, FILE), text, { mode: 0o600 });
    const { io, tally } = countingIo(dir);
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    const engine = createEngine({ storage, transport: OFFLINE });
    engine.setOnline(false);
    const total: number[] = [];
    const engineOnly: number[] = [];
    const writes: number[] = [];
    const bytes: number[] = [];
    const plain: number[] = [];
    // Each edit is followed by a plain write of the file as it then stands, so both meet the
    // same disk and the same load of the machine.
    for (let round = 0; round < ROUNDS; round++) {
      const before = { ...tally };
      const content = [{ type: "paragraph", content: [{ type: "text", text: `A new first line, round ${round}` }] }];
      const started = performance.now();
      await engine.edit(first, { contentJson: { type: "doc", content } });
      const elapsed = performance.now() - started;
      total.push(elapsed);
      engineOnly.push(elapsed - (tally.diskMs - before.diskMs));
      writes.push(tally.writes - before.writes);
      bytes.push(tally.bytes - before.bytes);
      const file = readFileSync(join(dir, FILE));
      plain.push(durableWrite(dir, "bench-plain.json", file));
    }
    engine.dispose();
    const file = readFileSync(join(dir, FILE));
    const e = median(total);
    const p = median(plain);
    console.log(
      [
        String(size).padStart(6),
        (file.length / 2 ** 20).toFixed(2).padStart(8),
        e.toFixed(1).padStart(10),
        median(engineOnly).toFixed(1).padStart(10),
        p.toFixed(1).padStart(10),
        (e / p).toFixed(2).padStart(7),
        `${writes[0]}/${median(writes)}`.padStart(12),
        (median(bytes) / 2 ** 20).toFixed(2).padStart(12),
      ].join(""),
    );
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function benchImport(size: number): Promise<void> {
  const dir = mkdtempSync(join(tmpdir(), "lumeno-import-"));
  const desk = await startDeskService({ port: 0, seed: false });
  try {
    const state = desk.control.state;
    const at = Date.now();
    for (let i = 0; i < size; i++) {
      const { kind, text } = typicalText(i);
      createDraft(state, { ownerId: DEMO_ACCOUNT.userId, kind, title: `Draft ${i}`, contentJson: textToDoc(text, kind), projectId: null, clientId: randomUUID(), at });
    }
    const token = desk.control.signIn();
    const { io, tally } = countingIo(dir);
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    const transport = createHttpTransport({ baseUrl: desk.url.replace(/\/$/, ""), getToken: () => token });
    const engine = createEngine({ storage, transport });
    await engine.recover();
    const before = { ...tally };
    const started = performance.now();
    await engine.pullAll();
    const elapsed = performance.now() - started;
    engine.dispose();
    const imported = (await storage.listDocuments()).length;
    const final = statSync(join(dir, FILE)).size;
    const serialised = tally.bytes - before.bytes;
    console.log(
      [
        String(size).padStart(6),
        String(imported).padStart(9),
        (elapsed / 1000).toFixed(2).padStart(8),
        String(tally.writes - before.writes).padStart(8),
        (serialised / 2 ** 20).toFixed(1).padStart(15),
        (final / 2 ** 20).toFixed(2).padStart(10),
        (serialised / final).toFixed(2).padStart(7),
      ].join(""),
    );
  } finally {
    await desk.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

async function main(): Promise<void> {
  console.log("edit → durable (median of %d edits; first/median whole-file writes per edit)", ROUNDS);
  console.log("drafts  file MiB  edit ms  engine ms  plain ms  ratio  writes/edit  MiB/edit");
  for (const size of SIZES) await benchEdits(size);
  console.log("\nfirst sign-in import from the stand-in");
  console.log("drafts imported  pull s  writes  MiB serialised  file MiB  ratio");
  for (const size of SIZES) if (size <= IMPORT_MAX) await benchImport(size);
}

await main();

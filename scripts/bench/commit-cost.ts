/// What one committed edit of a long draft costs the page, in Node, away from the web view: the
/// seeded libraries of the typing bench (the long story last), opened through the engine's real
/// storage over a byte channel that keeps pieces as the host's does; then commits of that story,
/// each one more character typed into its middle line, each followed as the app follows it:
///
/// - guard: the provider's check that the editor can write over the stored words;
/// - store: the engine's edit until its write reaches the byte channel (checking, copying,
///   freezing and serialising the record and its queued save, the queue work);
/// - write: the byte channel's work for that write: finding which pieces the host lacks and
///   cutting them into stagings;
/// - desk: what the desk page does with the stored record: its check that the editor can show
///   the stored words, its comparison of them with the words on screen, and its reading of
///   their text and words;
/// - total page work, and the UTF-16 units staged to the host per commit.
///
/// Medians over the commits after a warm-up, per library size. Prints figures; asserts nothing.
///
///   npx tsx scripts/bench/commit-cost.ts [sizes...]
import { performance } from "node:perf_hooks";
import { EditorState } from "prosemirror-state";
import { countDocWords, docToText } from "../../interface/src/contract";
import { docFromJson, docToJson } from "../../interface/src/editor/docConversion";
import { schemaForKind } from "../../interface/src/editor/schema";
import { createHostStoreIo } from "../../interface/src/host/pieceWrites";
import { storeUpdatePlan } from "../../interface/src/shell/desk/storeUpdate";
import { createEngine, createLibraryFiles, isWritableDoc, libraryFileName, type StoreIo } from "../../interface/src/writing-core";
import { makeGuardedEdit } from "../../interface/src/writing-core/provider/guardedEdit";
import type { SyncTransport } from "../../interface/src/writing-core/transport";
import { seededDrafts } from "./seeded-library";
import { median } from "./typical-drafts";

const SIZES = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [10, 1_000, 1_300];
const WARM_UP = 20;
const COMMITS = 60;

const OWNER = { origin: "http://localhost:3022", userId: "demo-writer" };
const FILE = libraryFileName(OWNER);

/// Nothing is sent: the engine is offline, and a call would be a fault here.
const OFFLINE: SyncTransport = new Proxy({} as SyncTransport, {
  get: () => () => Promise.reject(new Error("the commit bench sends nothing")),
});

function libraryText(size: number): { text: string; largest: string } {
  const documents: Record<string, unknown> = {};
  let largest = "";
  for (const [i, { localId, kind, title, contentJson, text, at }] of seededDrafts(size).entries()) {
    const iso = new Date(at).toISOString();
    documents[localId] = {
      id: i + 1, localId, kind, title, contentJson, body: text, serverRev: 1,
      dirty: false, syncState: "synced", conflict: null, projectId: null, formSlug: null, archivedAt: null,
      deletedAt: null, filingUpdatedAt: iso, adoptedRev: 1, editedAt: iso, updatedAt: iso, lastError: null,
    };
    largest = localId;
  }
  return { text: JSON.stringify({ owner: OWNER, documents }), largest };
}

interface Phases {
  guard: number;
  store: number;
  write: number;
  desk: number;
  total: number;
  staged: number;
}

async function bench(size: number): Promise<void> {
  const { text, largest } = libraryText(size);
  const tally = { staged: 0, writeStarted: 0, writeWork: 0 };
  let pieceId = 0;
  const pieces = createHostStoreIo({
    stage: async (_name, chunk) => {
      tally.staged += chunk.length;
      return (pieceId += 1);
    },
    writePieces: async (_name, entries) => {
      tally.writeWork = performance.now() - tally.writeStarted;
      const carried: number[] = [];
      for (const entry of entries) {
        if (typeof entry !== "string") continue;
        tally.staged += entry.length;
        carried.push((pieceId += 1));
      }
      return carried;
    },
  });
  const io: StoreIo = {
    read: async () => text,
    write: (name, parts) => {
      tally.writeStarted = performance.now();
      return pieces.write(name, parts);
    },
    prepare: pieces.prepare,
  };
  const storage = await createLibraryFiles(io).openLibrary(OWNER);
  await storage.prepareWrites();
  const engine = createEngine({ storage, transport: OFFLINE });
  engine.setOnline(false);
  await engine.recover();
  const guarded = makeGuardedEdit(engine, { routeFor: async () => null }, () => undefined, (json, kind) => isWritableDoc(json, kind, schemaForKind));

  let doc = (await engine.readDocument(largest))!;
  const schema = schemaForKind(doc.kind);
  let editor = EditorState.create({ doc: docFromJson(schema, doc.contentJson)! });
  let knownStore: unknown = doc.contentJson;
  isWritableDoc(doc.contentJson, doc.kind, schemaForKind);
  const middle = Math.floor(editor.doc.childCount / 2);
  let at = 1;
  for (let i = 0; i < middle; i++) at += editor.doc.child(i).nodeSize;
  at += 1;

  const rows: Phases[] = [];
  for (let round = 0; round < WARM_UP + COMMITS; round++) {
    editor = editor.apply(editor.tr.insertText("a", at));
    const words = docToJson(editor.doc);
    const stagedBefore = tally.staged;
    tally.writeWork = 0;
    let storeEnd = 0;
    const started = performance.now();
    const stored = (await storage.getDocument(largest))!;
    isWritableDoc(stored.contentJson, stored.kind, schemaForKind);
    const guardEnd = performance.now();
    await guarded(largest, { title: doc.title, contentJson: words }, { typedOnRev: doc.serverRev });
    storeEnd = tally.writeStarted;
    const editEnd = performance.now();
    doc = (await engine.readDocument(largest))!;
    const deskStart = performance.now();
    isWritableDoc(doc.contentJson, doc.kind, schemaForKind);
    docToText(doc.contentJson);
    const plan = storeUpdatePlan({
      storedTitle: doc.title, storedBody: doc.contentJson, supported: true, onScreen: docToJson(editor.doc),
      knownStore, pending: false, committing: false, titleField: doc.title, titleFocused: false,
    });
    if (plan.action !== "own-echo") throw new Error(`the desk took its own words for ${plan.action}`);
    knownStore = doc.contentJson;
    docToText(doc.contentJson);
    countDocWords(doc.contentJson);
    const deskEnd = performance.now();
    const store = storeEnd - guardEnd;
    const write = tally.writeWork;
    if (round >= WARM_UP) {
      rows.push({ guard: guardEnd - started, store, write, desk: deskEnd - deskStart, total: deskEnd - deskStart + (editEnd - started), staged: tally.staged - stagedBefore });
    }
  }
  engine.dispose();
  const m = (key: keyof Phases) => median(rows.map((row) => row[key]));
  console.log(
    [
      String(size).padStart(6),
      (text.length / 2 ** 20).toFixed(2).padStart(9),
      m("guard").toFixed(2).padStart(8),
      m("store").toFixed(2).padStart(8),
      m("write").toFixed(2).padStart(8),
      m("desk").toFixed(2).padStart(8),
      m("total").toFixed(2).padStart(8),
      String(Math.round(m("staged"))).padStart(10),
    ].join(""),
  );
}

console.log(`one commit of the long story (median of ${COMMITS}, ms; units staged to the host)`);
console.log("drafts  file MiB   guard   store   write    desk   total    staged");
for (const size of SIZES) await bench(size);

/// A committed change hands the host only the pieces of the library file it changed; the file
/// the host writes is still exactly the whole library, also when the host lost what it held or
/// a write failed.

import { afterEach, describe, expect, it } from "vitest";

import { freezeJson } from "../contract";
import { seededRandom } from "../testing/seededRandom";
import { createLibraryFiles } from "../writing-core/library";
import type { LibraryStorage } from "../writing-core/storage";
import { createOp, localDoc } from "../writing-core/testing/fixtures";
import { FILE, OWNER, words } from "../writing-core/testing/harness";
import { createMemoryStoreIo, type MemoryStoreIo } from "../writing-core/testing/memoryStoreIo";
import { setHostIpcForTests } from "./bridge";
import { CARRIED_UNITS, createPieceWrites, STAGE_CHUNK_UNITS } from "./pieceWrites";

/// The host's piece commands as the host keeps them: staged pieces per file under ids it hands
/// out, new pieces a write carries held as staged ones, a write that keeps only the pieces it
/// used, and the faults a test asks for.
function fakeHost(initial: Record<string, string> = {}) {
  const files = new Map(Object.entries(initial));
  const held = new Map<string, Map<number, string>>();
  const staged: string[] = [];
  const commands: string[] = [];
  let nextId = 1;
  let refuseWrite: string | null = null;
  let refuseStage: string | null = null;
  setHostIpcForTests({
    invoke: async (command, args) => {
      commands.push(command);
      const name = args.name as string;
      const pieces = held.get(name) ?? new Map<number, string>();
      held.set(name, pieces);
      switch (command) {
        case "store_stage": {
          const text = args.text as string;
          if (refuseStage !== null) {
            const code = refuseStage;
            refuseStage = null;
            held.delete(name);
            throw code;
          }
          // The bridge carries only whole characters.
          if (!wellFormed(text)) throw "invalid_argument";
          staged.push(text);
          pieces.set(nextId, text);
          return nextId++;
        }
        case "store_write_pieces": {
          const carried: number[] = [];
          const entries = args.pieces as Array<number | string>;
          // A carried text is staged as the write arrives, and refused as a staging is.
          if (refuseStage !== null && entries.some((entry) => typeof entry === "string")) {
            const code = refuseStage;
            refuseStage = null;
            held.delete(name);
            throw code;
          }
          const ids = entries.map((entry) => {
            if (typeof entry === "number") return entry;
            if (!wellFormed(entry)) throw "invalid_argument";
            staged.push(entry);
            pieces.set(nextId, entry);
            carried.push(nextId);
            return nextId++;
          });
          if (ids.some((id) => !pieces.has(id))) {
            held.delete(name);
            throw "store_piece_unknown";
          }
          held.set(name, new Map(ids.map((id) => [id, pieces.get(id)!])));
          if (refuseWrite !== null) {
            const code = refuseWrite;
            refuseWrite = null;
            throw code;
          }
          files.set(name, ids.map((id) => pieces.get(id)!).join(""));
          return carried;
        }
        default:
          throw "not_found";
      }
    },
  });
  return {
    files,
    /// Texts staged or carried by a write since the last call, then forgotten.
    takeStaged: () => staged.splice(0),
    /// The commands called since the last call, then forgotten.
    takeCommands: () => commands.splice(0),
    /// The host restarted: every staged piece is gone.
    forget: () => held.clear(),
    refuseNextWrite: (code: string) => (refuseWrite = code),
    refuseNextStage: (code: string) => (refuseStage = code),
  };
}

afterEach(() => setHostIpcForTests(null));

/// Whole characters only: no half of a surrogate pair survives the round trip through UTF-8.
function wellFormed(text: string): boolean {
  return new TextDecoder().decode(new TextEncoder().encode(text)) === text;
}

const DRAFTS = 1000;
const draft = (i: number, text = `the harbour lamp, draft ${i}, `.repeat(20)) =>
  localDoc({ id: 100 + i, localId: `draft-${String(i).padStart(5, "0")}`, title: `Draft ${i}`, contentJson: words(text), body: text });

function libraryText(): string {
  const documents: Record<string, unknown> = {};
  for (let i = 0; i < DRAFTS; i++) documents[draft(i).localId] = draft(i);
  return JSON.stringify({ owner: OWNER, documents, meta: { seq: "1" } });
}

/// The same library opened twice: over the fake host through the page's piece writes, and over
/// a store that joins what it is handed, whose file is the full serialisation to compare with.
async function twoLibraries() {
  const start = libraryText();
  const host = fakeHost({ [FILE]: start });
  const read = async (name: string) => host.files.get(name) ?? null;
  const { write, prepare } = createPieceWrites();
  const viaHost = await createLibraryFiles({ read, write, prepare }).openLibrary(OWNER);
  const memory = createMemoryStoreIo({ [FILE]: start });
  const whole = await createLibraryFiles(memory).openLibrary(OWNER);
  return { host, viaHost, memory, whole, start };
}

async function both(a: LibraryStorage, b: LibraryStorage, change: (s: LibraryStorage) => Promise<unknown>) {
  await change(a);
  await change(b);
}

const bytes = (texts: string[]) => texts.reduce((sum, text) => sum + text.length, 0);

describe("library writes through staged pieces", () => {
  it("stages only the changed group's text per change, and the host's file equals a full serialisation", async () => {
    const { host, viaHost, memory, whole, start } = await twoLibraries();
    // A record's share of the file, and so of one group of records.
    const group = (start.length / DRAFTS) * 64;

    // The first write stages the whole file, in small messages.
    await both(viaHost, whole, (s) => s.putMeta("seq", "2"));
    const first = host.takeStaged();
    expect(bytes(first)).toBeGreaterThan(start.length * 0.99);
    expect(Math.max(...first.map((t) => t.length))).toBeLessThanOrEqual(STAGE_CHUNK_UNITS);
    expect(host.files.get(FILE)).toBe(memory.files.get(FILE));

    const changes: Array<[string, (s: LibraryStorage) => Promise<unknown>]> = [
      ["new words in a draft at the start", (s) => s.putDocument(draft(0, "new words"))],
      ["new words in a draft in the middle", (s) => s.putDocument(draft(500, "other words"))],
      ["a new draft", (s) => s.putDocument(draft(DRAFTS))],
      ["a draft deleted", (s) => s.deleteDocument(draft(700).localId)],
      ["an operation queued", (s) => s.putPendingOp(createOp({ opId: "op-00001", localId: draft(3).localId, seq: 2, attempts: 0 }))],
      ["a draft and its operation in one write", (s) =>
        s.transaction(async () => {
          await s.putDocument(draft(999, "last words"));
          await s.putPendingOp(createOp({ opId: "op-00002", localId: draft(999).localId, seq: 3, attempts: 0 }));
          await s.putMeta("seq", "3");
        })],
    ];
    for (const [name, change] of changes) {
      await both(viaHost, whole, change);
      const staged = host.takeStaged();
      expect(bytes(staged), name).toBeLessThan(group * 1.5);
      expect(host.files.get(FILE), name).toBe(memory.files.get(FILE));
    }
  });

  it("stages only the draft being typed into once it is stored again, not the records grouped with it", async () => {
    const { host, viaHost, memory, whole, start } = await twoLibraries();
    const record = start.length / DRAFTS;
    await viaHost.prepareWrites();
    host.takeStaged();
    for (const [round, words] of ["a first commit", "a second commit", "a third commit"].entries()) {
      await both(viaHost, whole, (s) => s.putDocument(draft(500, `${words} `.repeat(20))));
      const staged = bytes(host.takeStaged());
      if (round > 0) expect(staged, words).toBeLessThan(record * 1.5);
      expect(host.files.get(FILE), words).toBe(memory.files.get(FILE));
    }
  });

  it("stages a long draft's new words once for the draft and its queued save, and none of them when only its state changes", async () => {
    const { host, viaHost, memory, whole } = await twoLibraries();
    await viaHost.prepareWrites();
    const lines = Array.from({ length: 200 }, (_, i) => freezeJson({ type: "paragraph", content: [{ type: "text", text: `line ${i} of a long draft, with its words` }] }));
    const body = "the words the service last had, ".repeat(200);
    const commit = (round: number) => {
      lines[100] = freezeJson({ type: "paragraph", content: [{ type: "text", text: `line 100, typed on in round ${round}` }] });
      const contentJson = freezeJson({ type: "doc" as const, content: [...lines] });
      return (s: LibraryStorage) =>
        s.transaction(async () => {
          await s.putDocument({ ...draft(500), contentJson, body, dirty: true, syncState: "pending" });
          await s.putPendingOp(createOp({ opId: "op-00001", localId: draft(500).localId, seq: 2, attempts: 0, type: "save", baseRev: 100, payload: { type: "save", contentJson, title: "Draft 500" } }));
        });
    };
    const wordsText = JSON.stringify({ type: "doc", content: lines }).length;
    for (const round of [1, 2, 3]) {
      await both(viaHost, whole, commit(round));
      const staged = bytes(host.takeStaged());
      if (round > 1) expect(staged, `round ${round}`).toBeLessThan(wordsText * 1.2);
      expect(host.files.get(FILE), `round ${round}`).toBe(memory.files.get(FILE));
    }
    const stored = (await viaHost.getDocument(draft(500).localId))!;
    await both(viaHost, whole, (s) => s.putDocument({ ...stored, syncState: "syncing" }));
    expect(bytes(host.takeStaged())).toBeLessThan(1_000);
    expect(host.files.get(FILE)).toBe(memory.files.get(FILE));
  });

  it("stages of a long draft's new words only the run of lines around the one typed into", async () => {
    const { host, viaHost, memory, whole } = await twoLibraries();
    await viaHost.prepareWrites();
    const lines = Array.from({ length: 400 }, (_, i) => freezeJson({ type: "paragraph", content: [{ type: "text", text: `line ${i} of a long draft, with its words` }] }));
    const commit = (round: number) => {
      lines[200] = freezeJson({ type: "paragraph", content: [{ type: "text", text: `line 200, typed on in round ${round}` }] });
      return (s: LibraryStorage) => s.putDocument({ ...draft(500), contentJson: freezeJson({ type: "doc" as const, content: [...lines] }) });
    };
    const wordsText = JSON.stringify({ type: "doc", content: lines }).length;
    for (const round of [1, 2, 3]) {
      await both(viaHost, whole, commit(round));
      const staged = bytes(host.takeStaged());
      if (round > 1) expect(staged, `round ${round}`).toBeLessThan(wordsText / 5);
      expect(host.files.get(FILE), `round ${round}`).toBe(memory.files.get(FILE));
    }
  });

  it("makes a change whose new pieces are small one call to the host, staging ahead only a piece too long to carry", async () => {
    const { host, viaHost, memory, whole } = await twoLibraries();
    await viaHost.prepareWrites();
    // A draft's first change takes it out of the group of records it was read in, whose other
    // records' text is new then; its later changes hand over its own pieces only.
    for (const i of [500, 501, 502]) await both(viaHost, whole, (s) => s.putDocument(draft(i, "a first change")));
    host.takeCommands();
    const long = "a long line the write cannot carry, ".repeat(CARRIED_UNITS / 20);
    const changes: Array<[string, (s: LibraryStorage) => Promise<unknown>, boolean]> = [
      ["new words in a draft", (s) => s.putDocument(draft(500, "new words")), false],
      ["a draft and its queued save in one write", (s) =>
        s.transaction(async () => {
          await s.putDocument(draft(501, "typed on"));
          await s.putPendingOp(createOp({ opId: "op-00001", localId: draft(501).localId, seq: 2, attempts: 0 }));
        }), false],
      ["a draft with a line longer than a write carries", (s) => s.putDocument(draft(502, long)), true],
      ["new words after it", (s) => s.putDocument(draft(502, "short again")), false],
    ];
    for (const [name, change, staged] of changes) {
      await both(viaHost, whole, change);
      const commands = host.takeCommands();
      expect(commands.at(-1), name).toBe("store_write_pieces");
      expect(commands.filter((c) => c === "store_write_pieces"), name).toHaveLength(1);
      expect(commands.length > 1, name).toBe(staged);
      expect(host.files.get(FILE), name).toBe(memory.files.get(FILE));
    }
  });

  it("hands the host an opened library's pieces ahead of its first write, which then stages only what it changed", async () => {
    const { host, viaHost, memory, whole, start } = await twoLibraries();
    const group = (start.length / DRAFTS) * 64;

    await viaHost.prepareWrites();
    expect(bytes(host.takeStaged())).toBeGreaterThan(start.length * 0.99);
    expect(host.files.get(FILE)).toBe(start);

    await both(viaHost, whole, (s) => s.putDocument(draft(500, "the first change after the open")));
    expect(bytes(host.takeStaged())).toBeLessThan(group * 1.5);
    expect(host.files.get(FILE)).toBe(memory.files.get(FILE));
  });

  it("stages everything again once when the host no longer holds the pieces, and the file still ends whole", async () => {
    const { host, viaHost, memory, whole } = await twoLibraries();
    await both(viaHost, whole, (s) => s.putMeta("seq", "2"));
    host.takeStaged();

    host.forget();
    await both(viaHost, whole, (s) => s.putDocument(draft(10, "after a restart")));
    expect(bytes(host.takeStaged())).toBeGreaterThan(memory.files.get(FILE)!.length * 0.99);
    expect(host.files.get(FILE)).toBe(memory.files.get(FILE));

    // Back to small stagings once the host holds the file again.
    await both(viaHost, whole, (s) => s.putDocument(draft(11, "and then")));
    expect(bytes(host.takeStaged())).toBeLessThan(memory.files.get(FILE)!.length / 4);
    expect(host.files.get(FILE)).toBe(memory.files.get(FILE));
  });

  it("leaves the previous whole file when a write or a staging fails, and the next write carries every word", async () => {
    const { host, viaHost, memory, whole } = await twoLibraries();
    await both(viaHost, whole, (s) => s.putMeta("seq", "2"));
    const faults: Array<[string, () => void]> = [
      ["a refused write", () => host.refuseNextWrite("store_io")],
      ["a refused staging that dropped the host's pieces", () => host.refuseNextStage("store_io")],
    ];
    for (const [index, [name, fault]] of faults.entries()) {
      const before = host.files.get(FILE);
      fault();
      memory.refuseNextWrite("store_io");
      const failing = (s: LibraryStorage) => s.putDocument(draft(20 + index, `words kept through ${name}`));
      await expect(failing(viaHost), name).rejects.toMatchObject({ code: "store_io" });
      await expect(failing(whole), name).rejects.toBe("store_io");
      expect(host.files.get(FILE), name).toBe(before);

      await both(viaHost, whole, (s) => s.putDocument(draft(40 + index, "the next change")));
      expect(host.files.get(FILE), name).toBe(memory.files.get(FILE));
      expect(host.files.get(FILE), name).toContain(`words kept through ${name}`);
    }
  });

  it.each([1, 2, 3])("keeps the host's file equal to a full serialisation through random changes and faults (seed %i)", async (seed) => {
    const random = seededRandom(seed * 2654435761);
    const pick = (n: number) => Math.floor(random() * n);
    const { host, viaHost, memory, whole } = await twoLibraries();
    // Each change is drawn once and made to both libraries alike.
    const changes: Array<(step: number) => (s: LibraryStorage) => Promise<unknown>> = [
      (step) => {
        const doc = draft(pick(DRAFTS), `words of step ${step} `.repeat(1 + pick(30)));
        return (s) => s.putDocument(doc);
      },
      () => {
        const localId = draft(pick(DRAFTS)).localId;
        return (s) => s.deleteDocument(localId);
      },
      (step) => (s) => s.putDocument(draft(DRAFTS + step)),
      (step) => {
        const op = createOp({ opId: `op-${String(step).padStart(5, "0")}`, localId: draft(pick(DRAFTS)).localId, seq: step, attempts: 0 });
        return (s) => s.putPendingOp(op);
      },
    ];
    for (let step = 0; step < 60; step++) {
      const change = changes[pick(changes.length)]!(step);
      const fault = pick(10);
      // A host restart loses the pieces but not the write; a refusal fails the write, as it
      // fails the twin's.
      if (fault === 0) host.forget();
      if (fault === 1) host.refuseNextStage("store_io");
      if (fault === 2) host.refuseNextWrite("store_io");
      if (fault === 1 || fault === 2) memory.refuseNextWrite("store_io");
      const before = host.files.get(FILE);
      const outcome = await change(viaHost).then(() => "written", () => "refused");
      await change(whole).catch(() => undefined);
      // Compared as booleans: a message of two whole libraries would bury the step.
      const expected = outcome === "written" ? memory.files.get(FILE) : before;
      expect(host.files.get(FILE) === expected, `step ${step}: the host's file after the ${outcome} write`).toBe(true);
      expect(outcome, `step ${step}`).toBe(fault === 1 || fault === 2 ? "refused" : "written");
    }
    await both(viaHost, whole, (s) => s.putMeta("seq", "last"));
    expect(host.files.get(FILE)).toBe(memory.files.get(FILE));
  });

  it("cuts a large piece into small stagings at whole characters", async () => {
    const host = fakeHost();
    const io = { write: createPieceWrites().write };
    const moon = "🌙";
    const big = "a".repeat(STAGE_CHUNK_UNITS - 1) + moon + "é".repeat(STAGE_CHUNK_UNITS) + moon;
    await io.write(FILE, ['{"t":"', big, '"}']);
    const staged = host.takeStaged();
    expect(Math.max(...staged.map((t) => t.length))).toBeLessThanOrEqual(STAGE_CHUNK_UNITS);
    expect(staged.every(wellFormed)).toBe(true);
    expect(host.files.get(FILE)).toBe(`{"t":"${big}"}`);

    // The same piece again is named, not staged.
    await io.write(FILE, ['{"u":"', big, '"}']);
    expect(host.takeStaged()).toEqual(['{"u":"']);
    expect(host.files.get(FILE)).toBe(`{"u":"${big}"}`);
  });
});

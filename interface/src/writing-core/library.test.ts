import { describe, expect, it, vi } from "vitest";
import {
  StorageCorruptError,
  StorageRetiredError,
  StoreOwnerMismatchError,
  StoreUnreadableError,
  UnsupportedDocumentError,
  storageFailureCode,
  storageFailureSentence,
} from "./errors";
import { HostCallError } from "../host/bridge";
import { freezeJson } from "../contract";
import { readJsonFile, type StoreIo } from "./jsonFile";
import { createLibraryFiles, LIBRARY_OPEN_MEASURE } from "./library";
import { createEarlyChecks, createLibraryStorage, LOAD_SLICE_RECORDS, loadSections } from "./storage";
import { PendingOp, type LocalDocument } from "./records";
import { FILE, OWNER, words } from "./testing/harness";
import { createMemoryStoreIo } from "./testing/memoryStoreIo";

const AT = "2026-01-05T09:00:00.000Z";

function doc(localId: string, over: Partial<LocalDocument> = {}): LocalDocument {
  return {
    id: null,
    localId,
    kind: "poem",
    title: "T",
    contentJson: words("hello"),
    body: "hello",
    serverRev: null,
    dirty: true,
    syncState: "pending",
    conflict: null,
    projectId: null,
    formSlug: null,
    archivedAt: null,
    editedAt: AT,
    updatedAt: AT,
    lastError: null,
    ...over,
  };
}

function op(opId: string, seq: number, localId = "local-0001"): PendingOp {
  return {
    opId,
    localId,
    type: "archive",
    baseRev: null,
    payload: { type: "archive", archived: true },
    createdAt: AT,
    attempts: 0,
    seq,
  };
}

function fileWith(content: unknown) {
  return createMemoryStoreIo({ [FILE]: JSON.stringify(content) });
}

describe("opening a library file", () => {
  it("claims a missing file with only its owner", async () => {
    const io = createMemoryStoreIo();
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    expect(io.json(FILE)).toEqual({ owner: OWNER });
    expect(await storage.listDocuments()).toEqual([]);
  });

  it.each([
    ["JSON null", "null"],
    ["an array", "[]"],
    ["a number", "3"],
    ["a string", '"x"'],
    ["empty text", ""],
    ["not JSON", "{nope"],
  ])("fails on %s as unreadable", async (_name, text) => {
    const failure = await createLibraryFiles(createMemoryStoreIo({ [FILE]: text }))
      .openLibrary(OWNER)
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(StoreUnreadableError);
    expect(storageFailureCode(failure)).toBe("storage_unreadable");
  });

  it.each([
    ["another user id", { owner: { ...OWNER, userId: "someone-else" } }],
    ["an owner that is not an object", { owner: "writer-1" }],
    ["data without an owner", { documents: {} }],
  ])("refuses %s and writes nothing", async (_name, content) => {
    const io = fileWith(content);
    await expect(createLibraryFiles(io).openLibrary(OWNER)).rejects.toBeInstanceOf(StoreOwnerMismatchError);
    expect(io.writes).toEqual([]);
  });

  it("opens its own file without writing", async () => {
    const io = fileWith({ owner: OWNER, documents: { "local-0001": doc("local-0001") } });
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    expect(io.writes).toEqual([]);
    expect((await storage.getDocument("local-0001"))?.title).toBe("T");
  });

  it("names each open on the page's timeline, from its first read until its records are checked", async () => {
    performance.clearMeasures(LIBRARY_OPEN_MEASURE);
    const io = fileWith({ owner: OWNER, documents: { "local-0001": doc("local-0001") } });
    const before = performance.now();
    await createLibraryFiles(io).openLibrary(OWNER);
    const after = performance.now();
    const [open, ...more] = performance.getEntriesByName(LIBRARY_OPEN_MEASURE);
    expect(more).toEqual([]);
    expect(open!.startTime).toBeGreaterThanOrEqual(before);
    expect(open!.startTime + open!.duration).toBeLessThanOrEqual(after);
  });

  it("reads a section that is not an object as empty and replaces it at its next write", async () => {
    const io = fileWith({ owner: OWNER, documents: [], pendingOps: "x", meta: null });
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    expect(await storage.listDocuments()).toEqual([]);
    await storage.putMeta("seq", "1");
    expect(io.json(FILE)).toMatchObject({ documents: [], meta: { seq: "1" } });
  });
});

describe("quarantine", () => {
  const bad = { localId: "local-0002", title: 7 };
  const misKeyed = doc("local-0009");

  async function open() {
    const io = fileWith({
      owner: OWNER,
      documents: { "local-0001": doc("local-0001"), "local-0002": bad, "local-0003": misKeyed },
    });
    return { io, storage: await createLibraryFiles(io).openLibrary(OWNER) };
  }

  it("sets aside a record that fails its schema or sits under another key", async () => {
    const { storage } = await open();
    expect(await storage.quarantined()).toEqual(["local-0002", "local-0003"]);
    expect((await storage.listDocuments()).map((d) => d.localId)).toEqual(["local-0001"]);
    await expect(storage.getDocument("local-0002")).rejects.toBeInstanceOf(StorageCorruptError);
    await expect(storage.getDocument("local-0002")).rejects.toThrow("stored document local-0002 could not be read");
    expect(await storage.findByServerId(1)).toBeNull();
  });

  it("keeps set-aside entries verbatim through later writes", async () => {
    const { io, storage } = await open();
    await storage.putDocument(doc("local-0004"));
    await storage.deleteDocument("local-0001");
    const documents = (io.json(FILE) as { documents: Record<string, unknown> }).documents;
    expect(documents["local-0002"]).toEqual(bad);
    expect(documents["local-0003"]).toEqual(misKeyed);
  });

  it("sets aside the same records when a large library is validated in slices", async () => {
    const count = 2 * LOAD_SLICE_RECORDS + 5;
    const ids = Array.from({ length: count }, (_, i) => `local-${String(i).padStart(4, "0")}`);
    // Damaged records at the first slice's start, across a slice boundary and at the very end.
    const damaged = new Set([ids[0]!, ids[LOAD_SLICE_RECORDS - 1]!, ids[LOAD_SLICE_RECORDS]!, ids[count - 1]!]);
    const documents = Object.fromEntries(ids.map((id) => [id, damaged.has(id) ? { ...bad, localId: id } : doc(id)]));
    const file = await readJsonFile(FILE, fileWith({ owner: OWNER, documents }));
    let turns = 0;
    const loaded = await loadSections(file, async () => {
      turns += 1;
    });
    expect(turns).toBe(2);
    expect([...loaded.quarantine.keys()]).toEqual([...damaged]);
    expect(loaded.quarantine.get(ids[count - 1]!)).toEqual({ ...bad, localId: ids[count - 1] });
    expect([...loaded.documents.keys()]).toEqual(ids.filter((id) => !damaged.has(id)));
  });

  it("checks each record as its part of the file is read, not again after it, with the verdicts of a check after the read", async () => {
    const count = 2 * LOAD_SLICE_RECORDS + 5;
    const ids = Array.from({ length: count }, (_, i) => `local-${String(i).padStart(4, "0")}`);
    const damaged = new Set([ids[0]!, ids[LOAD_SLICE_RECORDS]!, ids[count - 1]!]);
    const records = ids.map((id, i) => `${JSON.stringify(id)}:${JSON.stringify(damaged.has(id) ? { ...bad, localId: id } : i === 7 ? misKeyed : doc(id))}`);
    // The file as it ends: a repeated key whose last record is damaged, and one whose last is sound.
    const text = `{"owner":${JSON.stringify(OWNER)},"documents":{${records.join(",")},"local-0001":${JSON.stringify(bad)},"local-0000":${JSON.stringify(doc("local-0000"))}}}`;
    // A read that starts on a version of the file in which every record is sound, is told the
    // file changed, and reads it again, in parts cut mid-record.
    const stale = `{"owner":${JSON.stringify(OWNER)},"documents":{${ids.map((id) => `${JSON.stringify(id)}:${JSON.stringify(doc(id))}`).join(",")}}}`;
    const io: StoreIo = {
      read: async () => text,
      readInParts: async (_name, reader) => {
        await reader.part(stale.slice(0, stale.length - 10));
        reader.restart();
        for (let at = 0; at < text.length; at += 997) await reader.part(text.slice(at, at + 997));
        return true;
      },
      write: async () => undefined,
    };
    const turns = { early: 0, after: 0 };
    const early = createEarlyChecks();
    const read = await readJsonFile(FILE, io, async () => undefined, early.onEntry);
    const checkedEarly = await loadSections(read, async () => void (turns.early += 1), early);
    const checkedAfter = await loadSections(await readJsonFile(FILE, io), async () => void (turns.after += 1));

    expect(turns).toEqual({ early: 0, after: 2 });
    const verdicts = (loaded: Awaited<ReturnType<typeof loadSections>>) => ({
      documents: [...loaded.documents],
      quarantine: [...loaded.quarantine],
      texts: [...loaded.documentTexts],
    });
    expect(verdicts(checkedEarly)).toEqual(verdicts(checkedAfter));
    expect([...checkedEarly.quarantine.keys()]).toEqual([ids[1], ids[7], ids[LOAD_SLICE_RECORDS], ids[count - 1]]);
    expect(checkedEarly.documents.get("local-0000")).toEqual(doc("local-0000"));
    expect(Object.isFrozen(checkedEarly.documents.get("local-0002")!.contentJson.content)).toBe(true);
  });

  it("lifts the quarantine when a valid record of that localId is stored", async () => {
    const { storage } = await open();
    await storage.putDocument(doc("local-0002", { title: "mended" }));
    expect(await storage.quarantined()).toEqual(["local-0003"]);
    expect((await storage.getDocument("local-0002"))?.title).toBe("mended");
  });
});

describe("pending operations", () => {
  it("drops and counts an operation keyed differently from its opId, and it leaves the file at the next write", async () => {
    const io = fileWith({ owner: OWNER, pendingOps: { "op-aaaaaaaa": op("op-bbbbbbbb", 1), "op-cccccccc": op("op-cccccccc", 2) } });
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    expect(await storage.droppedOpCount()).toBe(1);
    await storage.putPendingOp(op("op-dddddddd", 3));
    expect(Object.keys((io.json(FILE) as { pendingOps: object }).pendingOps)).toEqual(["op-cccccccc", "op-dddddddd"]);
  });

  it("lists in ascending seq whatever the file's order", async () => {
    const io = fileWith({
      owner: OWNER,
      pendingOps: { "op-3aaaaaaa": op("op-3aaaaaaa", 3), "op-1aaaaaaa": op("op-1aaaaaaa", 1), "op-2aaaaaaa": op("op-2aaaaaaa", 2) },
    });
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    expect((await storage.listPendingOps()).map((o) => o.seq)).toEqual([1, 2, 3]);
  });
});

describe("writes", () => {
  it("refuses a document the file could not read back, before changing anything", async () => {
    const io = createMemoryStoreIo();
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    const huge = { type: "doc" as const, content: Array.from({ length: 8_001 }, () => ({ type: "paragraph" })) };
    await expect(storage.putDocument(doc("local-0001", { contentJson: huge }))).rejects.toBeInstanceOf(UnsupportedDocumentError);
    expect(await storage.getDocument("local-0001")).toBeNull();
    const atLimit = { type: "doc" as const, content: Array.from({ length: 8_000 }, () => ({ type: "paragraph" })) };
    await storage.putDocument(doc("local-0001", { contentJson: atLimit }));
    expect((await storage.getDocument("local-0001"))?.contentJson.content).toHaveLength(8_000);
  });

  it("carries a change the host refused in the next successful write of another section", async () => {
    const io = createMemoryStoreIo();
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    io.refuseNextWrite("store_io");
    const refused = await storage.putDocument(doc("local-0001")).catch((e: unknown) => e);
    expect(refused).toBe("store_io");
    expect(storageFailureCode(refused)).toBe("storage_io");
    await storage.putMeta("seq", "4");
    expect(io.json(FILE)).toMatchObject({ documents: { "local-0001": { localId: "local-0001" } }, meta: { seq: "4" } });
  });

  it("takes copies and gives the stored record read-only, so a caller cannot change stored state", async () => {
    const storage = await createLibraryFiles(createMemoryStoreIo()).openLibrary(OWNER);
    const record = doc("local-0001");
    await storage.putDocument(record);
    record.title = "changed outside";
    const read = await storage.getDocument("local-0001");
    expect(() => {
      (read as { title: string }).title = "changed again";
    }).toThrow(TypeError);
    expect(() => {
      (read!.contentJson.content as unknown[]).push({ type: "paragraph" });
    }).toThrow(TypeError);
    expect((await storage.getDocument("local-0001"))?.title).toBe("T");
  });

  it("keeps the stored words of a change that kept them, and copies words the caller made", async () => {
    const storage = await createLibraryFiles(createMemoryStoreIo()).openLibrary(OWNER);
    const first = await storage.putDocument(doc("local-0001"));
    // A change of the record's other fields, as a sent save's answer makes: the words are the
    // stored ones, frozen, and are stored as they are.
    const answered = await storage.putDocument({ ...first, serverRev: 4, syncState: "synced" });
    expect(answered.contentJson).toBe(first.contentJson);
    const typed = words("typed");
    const edited = await storage.putDocument({ ...answered, contentJson: typed });
    expect(edited.contentJson).not.toBe(typed);
    (typed.content[0] as { content: { text: string }[] }).content[0]!.text = "changed outside";
    expect((await storage.getDocument("local-0001"))?.contentJson).toEqual(words("typed"));
  });

  it("keeps words handed to it frozen through as they are, line by line, and copies only what may still change", async () => {
    const storage = await createLibraryFiles(createMemoryStoreIo()).openLibrary(OWNER);
    const frozen = freezeJson(words("one\ntwo"));
    const stored = await storage.putDocument(doc("local-0001", { contentJson: frozen }));
    expect(stored.contentJson).toBe(frozen);
    // The editor's words: a new document every commit, over the same frozen lines.
    const [kept] = frozen.content;
    const typed = { type: "paragraph", content: [{ type: "text", text: "three" }] };
    const next = { type: "doc" as const, content: [kept, typed] };
    const again = await storage.putDocument({ ...stored, contentJson: next });
    expect(again.contentJson.content[0]).toBe(kept);
    expect(again.contentJson.content[1]).not.toBe(typed);
    typed.content[0]!.text = "changed outside";
    expect((await storage.getDocument("local-0001"))?.contentJson).toEqual(words("one\nthree"));
    const save: PendingOp = {
      ...op("op-cccccccc", 3),
      type: "save",
      payload: { type: "save", contentJson: again.contentJson, title: "T" },
    };
    await storage.putPendingOp(save);
    const [queued] = await storage.listPendingOps();
    expect((queued!.payload as { contentJson: unknown }).contentJson).toBe(again.contentJson);
  });

  it("writes out only the lines a commit changed, not the lines it kept", async () => {
    const memory = createMemoryStoreIo();
    const storage = await createLibraryFiles(memory).openLibrary(OWNER);
    const lines = Array.from({ length: 100 }, (_, i) => freezeJson({ type: "paragraph", content: [{ type: "text", text: `line ${i}` }] }));
    const first = freezeJson({ type: "doc" as const, content: lines });
    await storage.putDocument(doc("local-0001", { contentJson: first }));
    const typed = freezeJson({ type: "paragraph", content: [{ type: "text", text: "line 10, typed on" }] });
    const next = freezeJson({ type: "doc" as const, content: lines.map((line, i) => (i === 10 ? typed : line)) });
    const wordsText = JSON.stringify(next).length;
    const written = vi.spyOn(JSON, "stringify");
    try {
      await storage.putDocument(doc("local-0001", { contentJson: next }));
      const made = written.mock.results.reduce((sum, result) => sum + String(result.value).length, 0);
      expect(made).toBeLessThan(wordsText / 4);
    } finally {
      written.mockRestore();
    }
    expect((memory.json(FILE) as { documents: Record<string, LocalDocument> }).documents["local-0001"]!.contentJson).toEqual(next);
  });

  it("does not write out a long body again for a change that kept it", async () => {
    const memory = createMemoryStoreIo();
    const storage = await createLibraryFiles(memory).openLibrary(OWNER);
    const body = "the words the service last had, ".repeat(100);
    const first = await storage.putDocument(doc("local-0001", { body }));
    const written = vi.spyOn(JSON, "stringify");
    try {
      await storage.putDocument({ ...first, syncState: "syncing" });
      const made = written.mock.results.reduce((sum, result) => sum + String(result.value).length, 0);
      expect(made).toBeLessThan(body.length / 4);
    } finally {
      written.mockRestore();
    }
    expect((memory.json(FILE) as { documents: Record<string, LocalDocument> }).documents["local-0001"]).toMatchObject({ body, syncState: "syncing" });
  });

  it("checks a queued operation of the plain shape, as it checks a draft's record, without the schema's copy of its words", async () => {
    const storage = await createLibraryFiles(createMemoryStoreIo()).openLibrary(OWNER);
    const schema = vi.spyOn(PendingOp, "safeParse");
    try {
      await storage.putPendingOp({ ...op("op-cccccccc", 3), type: "save", payload: { type: "save", contentJson: words("a long draft"), title: "T" } });
      expect(schema).not.toHaveBeenCalled();
      await expect(storage.putPendingOp({ ...op("op-dddddddd", 4), seq: -1 })).rejects.toBeInstanceOf(UnsupportedDocumentError);
      expect(schema).toHaveBeenCalledTimes(1);
    } finally {
      schema.mockRestore();
    }
  });

  it("lists the stored operations themselves, read-only and in order, so a listing copies none of their words", async () => {
    const storage = await createLibraryFiles(createMemoryStoreIo()).openLibrary(OWNER);
    const later = op("op-bbbbbbbb", 2);
    await storage.putPendingOp(later);
    await storage.putPendingOp(op("op-aaaaaaaa", 1));
    later.attempts = 5;
    const first = await storage.listPendingOps();
    const again = await storage.listPendingOps();
    expect(first.map((listed) => [listed.opId, listed.attempts])).toEqual([["op-aaaaaaaa", 0], ["op-bbbbbbbb", 0]]);
    expect(again[1]).toBe(first[1]);
    expect(() => {
      (first[1] as { attempts: number }).attempts = 7;
    }).toThrow(TypeError);
    expect(() => {
      (first[1]!.payload as { archived: boolean }).archived = false;
    }).toThrow(TypeError);
  });

  it("lists and finds the stored records read-only, so neither can change stored state", async () => {
    const storage = await createLibraryFiles(createMemoryStoreIo()).openLibrary(OWNER);
    const record = doc("local-0001", { id: 7 });
    await storage.putDocument(record);
    (record.contentJson.content[0] as { content: { text: string }[] }).content[0]!.text = "changed outside";
    const [listed] = await storage.listDocuments();
    const found = await storage.findByServerId(7);
    const read = await createLibraryFiles(fileWith({ owner: OWNER, documents: { "local-0001": doc("local-0001", { id: 7 }) } })).openLibrary(OWNER);
    const [listedAsRead] = await read.listDocuments();
    for (const handed of [listed!, found!, listedAsRead!]) {
      expect(() => {
        (handed as { title: string }).title = "changed in a listing";
      }).toThrow(TypeError);
      expect(() => {
        (handed.contentJson.content as unknown[]).push({ type: "paragraph" });
      }).toThrow(TypeError);
      expect(() => {
        (handed.contentJson.content[0] as { content: { text: string }[] }).content[0]!.text = "changed deep in a listing";
      }).toThrow(TypeError);
    }
    expect(await storage.getDocument("local-0001")).toEqual(doc("local-0001", { id: 7 }));
  });

  it("finds a draft by its service id as the first in library order after every change, walking the library only for an id several drafts hold", async () => {
    /// Counts the walks over the records.
    class CountingMap<K, V> extends Map<K, V> {
      walks = 0;
      override values() {
        this.walks += 1;
        return super.values();
      }
    }
    const file = await readJsonFile(
      FILE,
      fileWith({ owner: OWNER, documents: { a: doc("a", { id: 1 }), b: doc("b", { id: 2 }), c: doc("c", { id: 2 }), d: doc("d") } }),
    );
    const sections = await loadSections(file);
    const documents = new CountingMap(sections.documents);
    const storage = createLibraryStorage(file, { ...sections, documents });
    const steps: Array<() => Promise<unknown>> = [
      async () => undefined,
      () => storage.putDocument(doc("d", { id: 1 })),
      () => storage.deleteDocument("a"),
      () => storage.putDocument(doc("b", { id: 3 })),
      () => storage.putDocument(doc("e", { id: 2 })),
      () => storage.deleteDocument("c"),
    ];
    for (const step of steps) {
      await step();
      const listed = await storage.listDocuments();
      const ids = [1, 2, 3, 99];
      const expected = ids.map((id) => listed.find((d) => d.id === id)?.localId ?? null);
      const unique = ids.filter((id) => listed.filter((d) => d.id === id).length <= 1);
      documents.walks = 0;
      for (const id of unique) await storage.findByServerId(id);
      expect(documents.walks).toBe(0);
      expect(await Promise.all(ids.map(async (id) => (await storage.findByServerId(id))?.localId ?? null))).toEqual(expected);
    }
  });

  it("retires an open that a later open of the same file overtook while it was reading", async () => {
    const files = createLibraryFiles(createMemoryStoreIo());
    const [earlier, later] = await Promise.all([files.openLibrary(OWNER), files.openLibrary(OWNER)]);
    await expect(earlier.putMeta("seq", "1")).rejects.toBeInstanceOf(StorageRetiredError);
    await expect(later.putMeta("seq", "1")).resolves.toBeUndefined();
  });

  it("retires the first storage when the same file is opened again in the page", async () => {
    const io = createMemoryStoreIo();
    const files = createLibraryFiles(io);
    const first = await files.openLibrary(OWNER);
    await first.putDocument(doc("local-0001"));
    const second = await files.openLibrary(OWNER);
    await expect(first.putDocument(doc("local-0002"))).rejects.toBeInstanceOf(StorageRetiredError);
    expect((await second.getDocument("local-0001"))?.localId).toBe("local-0001");
    await second.putDocument(doc("local-0003"));
    expect(Object.keys((io.json(FILE) as { documents: object }).documents)).toEqual(["local-0001", "local-0003"]);
  });
});

describe("failure sentences", () => {
  it.each([
    [new StoreOwnerMismatchError(), "storage_owner_mismatch", "belongs to another account"],
    [new StoreUnreadableError(), "storage_unreadable", "could not read its local library file"],
    [new StorageCorruptError("x"), "storage_corrupt", "could not read its local library file"],
    ["store_no_dir", "storage_io", "could not read its local library file"],
    [new HostCallError("store_io"), "storage_io", "could not read its local library file"],
    [new HostCallError("host_unreachable"), "engine_start_failed", "Writing is disabled"],
    [new Error("Cannot open a local library without an origin and an account id"), "engine_start_failed", "Writing is disabled"],
  ])("%s → %s", (failure, code, sentence) => {
    expect(storageFailureCode(failure)).toBe(code);
    expect(storageFailureSentence(failure)).toContain(sentence);
  });
});

import { describe, expect, it } from "vitest";
import type { EngineEvent } from "./engine";
import { countWaitingToSend } from "./listing";
import type { LocalDocument, PendingOp } from "./records";
import { createOp, localDoc, saveOp, T0 } from "./testing/fixtures";
import { FILE, makeHarness, words } from "./testing/harness";
import { createMemoryStoreIo } from "./testing/memoryStoreIo";
import { settle } from "./testing/settle";
import { whenCreated } from "./whenCreated";

type Harness = Awaited<ReturnType<typeof makeHarness>>;

async function seeded(records: LocalDocument[], ops: PendingOp[] = [], io = createMemoryStoreIo()): Promise<Harness> {
  const h = await makeHarness({ io });
  for (const doc of records) await h.storage.putDocument(doc);
  for (const op of ops) await h.storage.putPendingOp(op);
  return h;
}

function keepEvents(h: Harness): EngineEvent[] {
  return h.events.filter((e) => e.type === "kept" || e.type === "removed");
}

const goneSource = (over: Partial<LocalDocument> = {}) =>
  localDoc({ serverGoneAt: T0, dirty: true, syncState: "pending", projectId: 55, formSlug: "sonnet", ...over });

describe("keepAsNew", () => {
  it("refuses a draft the service still has, and gives null for an unknown one", async () => {
    const h = await seeded([localDoc()]);
    await expect(h.engine.keepAsNew("local-0001")).rejects.toThrow(
      "writing-core: keepAsNew is for a document the server no longer has (local-0001)",
    );
    expect(await h.engine.keepAsNew("nobody")).toBeNull();
  });

  it.each([
    { name: "an archived gone draft", archivedAt: T0, queued: ["create", "archive"] },
    { name: "a gone draft on the desk", archivedAt: null, queued: ["create"], open: true },
  ])("moves the words of $name to a new draft with a create queued", async ({ archivedAt, queued, open }) => {
    const h = await seeded([goneSource({ archivedAt, editedAt: T0 })], [saveOp({ attempts: 1 })]);
    if (open) h.engine.registerOpen("local-0001");
    const result = await h.engine.keepAsNew("local-0001");
    expect(result).toEqual({ localId: "id-000001", filing: { projectId: 55, formSlug: "sonnet" } });
    expect(await h.engine.getDocument("local-0001")).toBeNull();
    expect(await h.engine.getDocument("id-000001")).toMatchObject({
      id: null,
      kind: "poem",
      title: "Tide",
      contentJson: words("mine"),
      body: "mine",
      archivedAt,
      editedAt: T0,
      projectId: null,
      formSlug: null,
      dirty: true,
      syncState: "pending",
    });
    const ops = await h.storage.listPendingOps();
    expect(ops.map((op) => `${op.type}:${op.localId}:${op.attempts}`)).toEqual(queued.map((t) => `${t}:id-000001:0`));
    expect(keepEvents(h)).toEqual([
      { type: "kept", from: "local-0001", to: "id-000001" },
      { type: "removed", localId: "local-0001" },
    ]);
    h.scheduler.advance(800);
    await settle();
    expect(h.transport.next()).toMatchObject({ method: "create", args: [expect.objectContaining({ clientId: "id-000001" })] });
  });

  it("starts over with a fresh copy when the journal's copy holds other words, keeping both", async () => {
    const stale = localDoc({ id: null, localId: "copy-0001", serverRev: null, contentJson: words("the copy's own"), dirty: false });
    const h = await seeded([goneSource({ keptAs: "copy-0001" }), stale]);
    expect(await h.engine.keepAsNew("local-0001")).toMatchObject({ localId: "id-000001" });
    expect(await h.engine.getDocument("local-0001")).toBeNull();
    expect(await h.engine.getDocument("id-000001")).toMatchObject({ contentJson: words("mine") });
    expect(await h.engine.getDocument("copy-0001")).toMatchObject({ contentJson: words("the copy's own"), dirty: true });
    const ops = await h.storage.listPendingOps();
    expect(ops.map((op) => `${op.type}:${op.localId}:${op.attempts}`)).toEqual(["create:copy-0001:1", "create:id-000001:0"]);
  });

  it("writes a keep whole or not at all: a refused write leaves the file as it was, and the next start keeps again", async () => {
    const io = createMemoryStoreIo();
    const h = await seeded([goneSource()], [], io);
    const before = io.files.get(FILE);
    io.refuseNextWrite("store_failed");
    await expect(h.engine.keepAsNew("local-0001")).rejects.toBe("store_failed");
    expect(io.files.get(FILE)).toBe(before);
    expect(h.events.filter((e) => e.type === "document")).toEqual([]);

    const next = await makeHarness({ io });
    await next.engine.recover();
    expect(await next.engine.getDocument("local-0001")).toMatchObject({ contentJson: words("mine"), serverGoneAt: T0 });
    const kept = await next.engine.keepAsNew("local-0001");
    expect(await next.engine.getDocument("local-0001")).toBeNull();
    expect(await next.engine.getDocument(kept!.localId)).toMatchObject({ contentJson: words("mine"), id: null });
    expect(keepEvents(next)).toEqual([
      { type: "kept", from: "local-0001", to: kept!.localId },
      { type: "removed", localId: "local-0001" },
    ]);
  });
});

describe("a keep journal found at start", () => {
  const copy = (text: string, over: Partial<LocalDocument> = {}) =>
    localDoc({ id: null, localId: "copy-0001", serverRev: null, contentJson: words(text), dirty: true, syncState: "pending", ...over });

  it.each([
    {
      name: "a copy with the same words completes the keep",
      copyWords: "mine",
      copyOps: [createOp({ localId: "copy-0001", opId: "copy-0001", attempts: 0 })],
      sourceAfter: null,
      queued: ["create:copy-0001:0"],
      kept: true,
    },
    {
      name: "a copy with other words abandons it: the source loses its journal, the copy gets its create",
      copyWords: "changed in the copy",
      copyOps: [],
      sourceAfter: { contentJson: words("mine") },
      queued: ["save:local-0001:1", "create:copy-0001:1"],
      kept: false,
    },
    {
      name: "a missing copy is made under the journal's localId",
      copyWords: null,
      copyOps: [],
      sourceAfter: null,
      queued: ["create:copy-0001:0"],
      kept: true,
    },
  ])("$name", async ({ copyWords, copyOps, sourceAfter, queued, kept }) => {
    const records = [goneSource({ keptAs: "copy-0001" })];
    if (copyWords !== null) records.push(copy(copyWords, { syncState: "error" }));
    const h = await seeded(records, [saveOp({ attempts: 1 }), ...copyOps]);
    await h.engine.recover();
    const source = await h.engine.getDocument("local-0001");
    if (sourceAfter === null) expect(source).toBeNull();
    else {
      expect(source).toMatchObject(sourceAfter);
      expect(source?.keptAs).toBeUndefined();
    }
    const ops = await h.storage.listPendingOps();
    expect(ops.map((op) => `${op.type}:${op.localId}:${op.attempts}`)).toEqual(queued);
    expect(await h.engine.getDocument("copy-0001")).toMatchObject({ id: null, syncState: "pending", dirty: true });
    expect(keepEvents(h)).toEqual(
      kept ? [{ type: "kept", from: "local-0001", to: "copy-0001" }, { type: "removed", localId: "local-0001" }] : [],
    );
  });

  it("finishes a journaled keep when the last view lets the source go", async () => {
    const h = await seeded([goneSource({ keptAs: "copy-0001" })]);
    h.engine.registerOpen("local-0001");
    h.engine.registerOpen("local-0001");
    h.engine.releaseOpen("local-0001");
    await settle();
    expect(await h.engine.getDocument("local-0001")).not.toBeNull();
    h.engine.releaseOpen("local-0001");
    await settle();
    expect(await h.engine.getDocument("local-0001")).toBeNull();
    expect(keepEvents(h)).toEqual([
      { type: "kept", from: "local-0001", to: "copy-0001" },
      { type: "removed", localId: "local-0001" },
    ]);
  });
});

describe("whenCreated", () => {
  it.each([
    { name: "a draft with a server id resolves at once with it", record: localDoc({ id: 7 }), act: "none", expected: 7 },
    { name: "an unknown draft resolves null", record: null, act: "none", expected: null },
    { name: "a draft removed before its create lands resolves null", record: localDoc({ id: null }), act: "remove", expected: null },
    { name: "a draft whose create lands resolves with the new id", record: localDoc({ id: null }), act: "create", expected: 12 },
    { name: "an abort resolves null", record: localDoc({ id: null }), act: "abort", expected: null },
  ])("$name", async ({ record, act, expected }) => {
    const h = await seeded(record ? [record] : []);
    const abort = new AbortController();
    const waiting = whenCreated(h.engine, "local-0001", abort.signal);
    await settle();
    if (act === "remove") await h.engine.forgetDocument("local-0001");
    if (act === "create") await h.storage.putDocument(localDoc({ id: 12 })).then(() => h.engine.edit("local-0001", { title: "x" }));
    if (act === "abort") abort.abort();
    expect(await waiting).toBe(expected);
  });

  it("resolves null at once when already aborted", async () => {
    const h = await seeded([localDoc({ id: 7 })]);
    expect(await whenCreated(h.engine, "local-0001", AbortSignal.abort())).toBeNull();
  });
});

describe("countWaitingToSend", () => {
  const ops = [saveOp({ opId: "op-a-00001", localId: "a" }), saveOp({ opId: "op-b-00001", localId: "b" }), saveOp({ opId: "op-c-00001", localId: "c" })];
  it.each([
    { name: "every operation when nothing is gone", records: [localDoc({ localId: "a" }), localDoc({ localId: "b" })], expected: 3 },
    { name: "not those of gone drafts", records: [localDoc({ localId: "a", serverGoneAt: T0 }), localDoc({ localId: "b" })], expected: 2 },
    { name: "those of drafts not in the list", records: [], expected: 3 },
  ])("counts $name", ({ records, expected }) => {
    expect(countWaitingToSend(ops, records)).toBe(expected);
  });
});

describe("a writer's change whose library write is refused", () => {
  it.each([
    { name: "a keep-as-new", change: (h: Harness) => h.engine.keepAsNew("local-0001") },
    { name: "a delete for ever", change: (h: Harness) => h.engine.forgetDocument("local-0001", { onlyIfGone: true }) },
    { name: "a set-aside", change: (h: Harness) => h.engine.archive("local-0001", true) },
  ])("$name is reported failed and takes no effect with the next write", async ({ change }) => {
    const io = createMemoryStoreIo();
    const h = await seeded([goneSource(), localDoc({ localId: "local-0002", id: 8 })], [], io);
    const before = await h.engine.getDocument("local-0001");
    const queued = await h.storage.listPendingOps();
    io.refuseNextWrite("store_io");
    await expect(change(h)).rejects.toBe("store_io");
    await h.engine.edit("local-0002", { contentJson: words("a later change") });

    expect(await h.engine.getDocument("local-0001")).toEqual(before);
    expect(await h.engine.listDocuments({ includeDeleted: true })).toHaveLength(2);
    const onDisk = io.json(FILE) as { documents: Record<string, unknown>; pendingOps: Record<string, PendingOp> };
    expect(Object.keys(onDisk.documents).sort()).toEqual(["local-0001", "local-0002"]);
    expect(onDisk.documents["local-0001"]).toEqual(JSON.parse(JSON.stringify(before)));
    expect(Object.values(onDisk.pendingOps).filter((op) => op.localId === "local-0001")).toEqual(queued);
    expect(keepEvents(h)).toEqual([]);
  });
});

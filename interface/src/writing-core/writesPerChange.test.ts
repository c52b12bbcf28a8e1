/// What a change of the library costs in whole-file writes: every committed change is one write
/// of the file, however many records and operations it touches, and a first pull's imports go
/// out in a few writes whose bytes stay within a small multiple of the final file.

import { describe, expect, it } from "vitest";
import type { ServerDocument } from "../contract";
import { FakeDeskService } from "./testing/fakeService";
import { createOp, localDoc, saveOp, serverDoc, T1 } from "./testing/fixtures";
import { FILE, makeHarness, OWNER, words } from "./testing/harness";
import { createMemoryStoreIo } from "./testing/memoryStoreIo";
import { settle } from "./testing/settle";

type Harness = Awaited<ReturnType<typeof makeHarness>>;

/// Writes the file received while `change` ran.
async function writesOf(h: Harness, change: () => Promise<unknown>): Promise<number> {
  const before = h.io.writes.length;
  await change();
  await settle();
  return h.io.writes.length - before;
}

describe("one whole-file write per committed change", () => {
  // Each change stores a record and touches the queue or the counter as well.
  const cases: { name: string; change: (h: Harness) => Promise<unknown> }[] = [
    { name: "creating a draft (record, counter, create)", change: (h) => h.engine.createDocument({ kind: "poem", title: "New", contentJson: words("a") }) },
    { name: "editing an unsent draft (record, create rewritten)", change: (h) => h.engine.edit("fresh-0001", { contentJson: words("b") }) },
    { name: "editing a synced draft (record, counter, new save)", change: (h) => h.engine.edit("local-0001", { contentJson: words("c") }) },
    { name: "editing a draft refused for good (record, refused save dropped, new save)", change: (h) => h.engine.edit("refused-0001", { title: "d" }) },
    { name: "archiving (record, counter, archive)", change: (h) => h.engine.archive("local-0001", true) },
    { name: "moving to Trash", change: (h) => h.engine.markDeleted("local-0001", T1) },
    {
      name: "adopting filing news for two drafts",
      change: (h) => h.engine.adoptFiling([{ id: 7, projectId: 55, updatedAt: T1 }, { id: 8, projectId: 55, updatedAt: T1 }]),
    },
    { name: "forgetting a draft with its queue", change: (h) => h.engine.forgetDocument("fresh-0001") },
    { name: "recovery replaying and re-minting several drafts", change: (h) => h.engine.recover() },
  ];

  async function library(): Promise<Harness> {
    const h = await makeHarness();
    await h.storage.putDocument(localDoc());
    await h.storage.putDocument(localDoc({ id: 8, localId: "local-0002", dirty: true, syncState: "pending" }));
    await h.storage.putDocument(localDoc({ id: null, localId: "fresh-0001", dirty: true, syncState: "pending", serverRev: null }));
    await h.storage.putPendingOp(createOp({ opId: "fresh-0001", localId: "fresh-0001", seq: 1, attempts: 0 }));
    await h.storage.putDocument(
      localDoc({ id: 9, localId: "refused-0001", dirty: true, syncState: "error", lastError: { kind: "http_4xx", status: 422, code: null, at: T1 } }),
    );
    await h.storage.putPendingOp(saveOp({ opId: "op-refused-01", localId: "refused-0001", attempts: 1, seq: 2 }));
    await h.storage.putMeta("seq", "2");
    h.engine.setOnline(false);
    return h;
  }

  it.each(cases)("$name", async ({ change }) => {
    const h = await library();
    expect(await writesOf(h, () => change(h))).toBe(1);
  });

  it("a send is two changes: the dispatch, then its reply with the queue", async () => {
    const h = await makeHarness({ options: { transport: new FakeDeskService() } });
    const doc = await h.engine.createDocument({ kind: "poem", title: "Tide", contentJson: words("one") });
    expect(await writesOf(h, () => h.engine.sendDocument(doc.localId))).toBe(2);
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ syncState: "synced", dirty: false });
  });
});

describe("a start with nothing to recover", () => {
  it("writes nothing, and the next change writes the whole library as a full serialisation would", async () => {
    const records = [
      localDoc(),
      localDoc({ id: 8, localId: "local-0002", archivedAt: T1 }),
      localDoc({ id: 9, localId: "local-0003", deletedAt: T1 }),
      localDoc({ id: 10, localId: "local-0004", serverGoneAt: T1 }),
    ];
    const file = { owner: OWNER, documents: Object.fromEntries(records.map((doc) => [doc.localId, doc])), pendingOps: {}, meta: { seq: "4" } };
    const h = await makeHarness({ io: createMemoryStoreIo({ [FILE]: JSON.stringify(file) }) });
    h.engine.setOnline(false);

    expect(await h.engine.recover()).toEqual({ replayed: 0, reminted: 0, setAside: [], skipped: [] });
    expect(h.io.writes).toEqual([]);

    await h.engine.edit("local-0001", { contentJson: words("after the start") });
    expect(h.io.writes).toHaveLength(1);
    const written = h.io.json(FILE) as typeof file;
    expect(Object.keys(written.documents)).toEqual(records.map((doc) => doc.localId));
    expect(written.documents["local-0002"]).toEqual(records[1]);
    expect(written.documents["local-0001"]).toMatchObject({ contentJson: words("after the start"), dirty: true });
  });
});

describe("a first pull imports in a few writes", () => {
  it("writes the imports in batches that each at least double the library, not once per draft", async () => {
    const service = new FakeDeskService();
    const drafts: ServerDocument[] = Array.from({ length: 100 }, (_, i) =>
      serverDoc({ id: 1000 + i, title: `Draft ${i}`, contentJson: words(`words of draft ${i}`), body: `words of draft ${i}`, rev: 1 }),
    );
    for (const draft of drafts) service.drafts.set(draft.id, draft);
    const h = await makeHarness({ options: { transport: service } });
    await h.engine.recover();
    const before = h.io.writes.length;
    await h.engine.pullAll();

    expect((await h.engine.listDocuments()).map((d) => d.id).sort()).toEqual(drafts.map((d) => d.id));
    const pullWrites = h.io.writes.slice(before);
    const finalSize = h.io.files.get(FILE)!.length;
    const serialised = pullWrites.reduce((sum, w) => sum + w.contents.length, 0);
    expect(pullWrites.length).toBeLessThanOrEqual(5);
    expect(serialised).toBeLessThanOrEqual(3 * finalSize);
  });
});

describe("views hear of a change once it is on disk", () => {
  it("holds a stored record's event until the task's write lands, and drops it when the write is refused", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "Tide", contentJson: words("one") });
    const write = h.io.write;
    let land: () => void = () => undefined;
    h.io.write = (name, contents) => new Promise<void>((resolve) => (land = resolve)).then(() => write(name, contents));
    h.events.length = 0;

    const editing = h.engine.edit(doc.localId, { contentJson: words("two") });
    await settle();
    expect(h.events).toEqual([]);
    land();
    await editing;
    expect(h.events.filter((e) => e.type === "document")).toMatchObject([{ doc: { contentJson: words("two") } }]);

    h.io.write = write;
    h.events.length = 0;
    h.io.refuseNextWrite("store_io");
    await expect(h.engine.edit(doc.localId, { contentJson: words("three") })).rejects.toBe("store_io");
    expect(h.events.filter((e) => e.type === "document")).toEqual([]);
  });
});

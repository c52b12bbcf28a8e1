import { describe, expect, it } from "vitest";
import { FILE, makeHarness, words } from "./testing/harness";
import type { HeldCall } from "./testing/fakeTransport";
import { serverDoc, T2 } from "./testing/fixtures";
import { settle } from "./testing/settle";
import type { LocalDocument } from "./records";

type Harness = Awaited<ReturnType<typeof makeHarness>>;

/// Sends what the engine has queued for a draft and answers each request as the service would.
async function sendAll(h: Harness): Promise<void> {
  h.scheduler.advance(800);
  for (let i = 0; i < 20; i += 1) {
    await settle(3);
    const call = h.transport.held[0];
    if (call) await call.answer();
  }
}

/// A story the service holds at revision 1, clean.
async function syncedStory(h: Harness, text = "the story"): Promise<LocalDocument> {
  const doc = await h.engine.createDocument({ kind: "story", title: "Story", contentJson: words(text) });
  await sendAll(h);
  return (await h.engine.getDocument(doc.localId))!;
}

/// The next request the engine makes, once it has made it.
async function nextCall(h: Harness): Promise<HeldCall> {
  for (let i = 0; i < 50 && h.transport.held.length === 0; i += 1) await settle(3);
  return h.transport.next();
}

describe("an answer that carries another draft under the draft's service id", () => {
  /// The service lost the story and made a poem under its id since; the poem moved on once.
  function reuse(h: Harness, id: number): void {
    h.transport.service.reuseId(id, "poem", words("the poem"));
    h.transport.service.remoteEdit(id, words("the poem, revised"));
  }

  it.each([
    {
      path: "a create",
      text: "the story",
      start: async (h: Harness) => {
        const doc = await h.engine.createDocument({ kind: "story", title: "Story", contentJson: words("the story") });
        h.scheduler.advance(800);
        const call = await nextCall(h);
        const poem = serverDoc({ id: 7, kind: "poem", title: "Poem", createdAt: T2, rev: 2, contentJson: words("the poem") });
        return { localId: doc.localId, id: 7, answer: () => call.respond({ document: poem, created: false, createdRev: 1 }) };
      },
    },
    {
      path: "a save answered 409",
      text: "the story, longer",
      start: async (h: Harness) => {
        const doc = await syncedStory(h);
        await h.engine.edit(doc.localId, { contentJson: words("the story, longer") });
        h.scheduler.advance(800);
        const call = await nextCall(h);
        reuse(h, doc.id!);
        return { localId: doc.localId, id: doc.id!, answer: () => call.answer() };
      },
    },
    {
      path: "a resolve",
      text: "the story, longer",
      start: async (h: Harness) => {
        const doc = await syncedStory(h);
        h.transport.service.remoteEdit(doc.id!, words("the story, from elsewhere"));
        await h.engine.edit(doc.localId, { contentJson: words("the story, longer") });
        await sendAll(h);
        expect((await h.engine.getDocument(doc.localId))?.syncState).toBe("conflict");
        void h.engine.resolveConflict(doc.localId, "keep_mine");
        const call = await nextCall(h);
        reuse(h, doc.id!);
        return { localId: doc.localId, id: doc.id!, answer: () => call.answer() };
      },
    },
    {
      path: "a set-aside",
      text: "the story, longer",
      start: async (h: Harness) => {
        const doc = await syncedStory(h, "the story, longer");
        await h.engine.archive(doc.localId, true);
        h.scheduler.advance(800);
        const call = await nextCall(h);
        reuse(h, doc.id!);
        return { localId: doc.localId, id: doc.id!, answer: () => call.answer() };
      },
    },
  ])("unties the draft on $path's answer, keeps its words, and sends nothing more to that id", async ({ start, text }) => {
    const h = await makeHarness();
    const { localId, id, answer } = await start(h);
    await answer();
    await settle();
    const before = h.transport.service.drafts.get(id);
    const mine = await h.engine.getDocument(localId);
    expect(mine).toMatchObject({ id: null, serverGoneAt: expect.any(String), kind: "story", contentJson: words(text) });
    expect(mine?.serverCreatedAt).toBeUndefined();

    await h.engine.edit(localId, { contentJson: words("the story, longer still") });
    h.scheduler.advance(60_000);
    await h.engine.flush();
    await settle();
    expect(h.transport.held).toEqual([]);
    expect(h.transport.service.drafts.get(id)).toEqual(before);

    const kept = await h.engine.keepAsNew(localId);
    await sendAll(h);
    expect(h.transport.service.byLocalId(kept!.localId)).toMatchObject({ kind: "story", contentJson: words("the story, longer still") });
    expect(h.transport.service.drafts.get(id)).toEqual(before);
  });
});

describe("an answer from a service restored to an older revision", () => {
  it("sends the words again after a set-aside answered at an older revision, and keeps the draft set aside", async () => {
    const h = await makeHarness();
    const doc = await syncedStory(h, "first");
    for (const text of ["second", "third"]) {
      await h.engine.edit(doc.localId, { contentJson: words(text) });
      await sendAll(h);
    }
    await h.engine.archive(doc.localId, true);
    h.scheduler.advance(800);
    const call = await nextCall(h);
    h.transport.service.restore(doc.id!, 1);
    await call.answer();
    await settle();
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ dirty: true, serverRev: 1, archivedAt: expect.any(String) });
    const resend = await nextCall(h);
    expect([resend.method, resend.args[1]]).toMatchObject(["save", { baseRev: 1, contentJson: words("third") }]);

    await sendAll(h);
    expect(h.transport.service.drafts.get(doc.id!)).toMatchObject({ rev: 2, contentJson: words("third"), archivedAt: expect.any(String) });
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ syncState: "synced", dirty: false, serverRev: 2, archivedAt: expect.any(String) });
  });
});

describe("an answer that arrives while the disk refuses writes", () => {
  it.each([
    {
      path: "a save",
      start: async (h: Harness) => {
        const doc = await syncedStory(h);
        await h.engine.edit(doc.localId, { contentJson: words("the story, longer") });
        return doc.localId;
      },
      stored: { serverRev: 2, contentJson: words("the story, longer") },
    },
    {
      path: "a create",
      start: async (h: Harness) => (await h.engine.createDocument({ kind: "story", title: "Story", contentJson: words("the story, longer") })).localId,
      stored: { serverRev: 1, contentJson: words("the story, longer") },
    },
    {
      path: "a set-aside",
      start: async (h: Harness) => {
        const doc = await syncedStory(h, "the story, longer");
        await h.engine.archive(doc.localId, true);
        return doc.localId;
      },
      stored: { serverRev: 1, archivedAt: expect.any(String) },
    },
  ])("takes a refused write of $path's answer for the disk, and writes the answer once the disk takes writes", async ({ start, stored }) => {
    const h = await makeHarness();
    const localId = await start(h);
    h.scheduler.advance(800);
    const call = await nextCall(h);
    h.io.refuseWrites("store_io");
    const heard = h.events.length;
    await call.answer();
    await settle();
    expect(h.events.slice(heard)).toContainEqual({ type: "unwritten", localIds: [localId] });
    expect(h.telemetry.filter((e) => e.event === "sync_save_failed")).toEqual([]);
    expect(await h.engine.getDocument(localId)).toMatchObject({ syncState: "synced", lastError: null });

    h.scheduler.advance(10_000);
    await settle();
    expect(h.engine.unwrittenDrafts()).toEqual([localId]);
    h.io.refuseWrites(null);
    const freed = h.events.length;
    h.scheduler.advance(10_000);
    await settle();
    const onDisk = h.io.json(FILE) as { documents: Record<string, LocalDocument>; pendingOps: Record<string, unknown> };
    expect(onDisk.documents[localId]).toMatchObject({ ...stored, syncState: "synced", dirty: false, lastError: null });
    expect(onDisk.pendingOps).toEqual({});
    expect(h.events.slice(freed)).toContainEqual({ type: "unwritten", localIds: [] });
    expect(h.engine.unwrittenDrafts()).toEqual([]);
    expect(h.events.filter((e) => e.type === "document" && e.doc.localId === localId).at(-1)).toMatchObject({ doc: { syncState: "synced" } });
    expect(h.transport.held).toEqual([]);
  });
});

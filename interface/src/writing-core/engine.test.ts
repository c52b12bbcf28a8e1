import { describe, expect, it } from "vitest";
import { makeHarness, words, FILE, OWNER } from "./testing/harness";
import { httpError, networkError } from "./testing/fakeTransport";
import { settle } from "./testing/settle";
import { createMemoryStoreIo } from "./testing/memoryStoreIo";
import type { LocalDocument, PendingOp } from "./records";
import { deferred, type Deferred } from "../testing/deferred";
import { freezeJson } from "../contract";

type Harness = Awaited<ReturnType<typeof makeHarness>>;

/// A draft the service already has at revision 1, clean, as a fresh start would find it.
async function syncedDraft(h: Harness, text = "first") {
  const doc = await h.engine.createDocument({ kind: "poem", title: "Tide", contentJson: words(text) });
  h.scheduler.advance(800);
  await settle();
  await h.transport.next().answer();
  await settle();
  return (await h.engine.getDocument(doc.localId)) as LocalDocument;
}

async function ops(h: Harness): Promise<PendingOp[]> {
  return h.storage.listPendingOps();
}

describe("local writes and coalescing", () => {
  it("rewrites an unsent create in place: same op id and seq, newest words, one operation", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "  ", contentJson: words("a") });
    const [created] = await ops(h);
    await h.engine.edit(doc.localId, { contentJson: words("a b") });
    await h.engine.edit(doc.localId, { contentJson: words("a b c"), title: "x".repeat(250) });
    const queued = await ops(h);
    expect(queued).toHaveLength(1);
    expect(queued[0]).toMatchObject({ opId: doc.localId, seq: created?.seq, attempts: 0, type: "create" });
    expect(queued[0]?.payload).toMatchObject({ contentJson: words("a b c"), title: "x".repeat(200) });
    expect(doc.title).toBe("Untitled draft");
  });

  it("adds nothing for an edit while a save is in flight, and sends the newest words after its reply", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("second") });
    h.scheduler.advance(800);
    await settle();
    const inFlight = h.transport.next();
    await h.engine.edit(doc.localId, { contentJson: words("third") });
    expect((await ops(h)).map((o) => o.opId)).toEqual([(inFlight.args[1] as { opId: string }).opId]);
    await inFlight.answer();
    await settle();
    const follow = h.transport.next();
    expect(follow.method).toBe("save");
    expect(follow.args[1]).toMatchObject({ contentJson: words("third"), baseRev: 2 });
    await follow.answer();
    await settle();
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ syncState: "synced", dirty: false, serverRev: 3 });
    expect(await ops(h)).toEqual([]);
    expect(h.transport.service.byLocalId(doc.localId)?.contentJson).toEqual(words("third"));
  });

  it("sends a save for words typed while the create was in flight", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "Tide", contentJson: words("one") });
    h.scheduler.advance(800);
    await settle();
    const create = h.transport.next();
    await h.engine.edit(doc.localId, { contentJson: words("one two") });
    await create.answer();
    await settle();
    expect(h.transport.next().method).toBe("save");
    await h.transport.next().answer();
    await settle();
    expect(h.transport.service.byLocalId(doc.localId)?.contentJson).toEqual(words("one two"));
  });

  it("sends 800 ms after the last change, restarting the wait at every edit", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "Tide" });
    h.scheduler.advance(500);
    await h.engine.edit(doc.localId, { contentJson: words("x") });
    h.scheduler.advance(799);
    await settle();
    expect(h.transport.held).toHaveLength(0);
    h.scheduler.advance(1);
    await settle();
    expect(h.transport.trace).toEqual(["send:op1@1300"]);
  });

  it("stores pendingBaseRev and sends against it when the words were typed on an older revision", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.storage.putDocument({ ...(await h.engine.getDocument(doc.localId))!, adoptedRev: 5, serverRev: 5 });
    await h.engine.edit(doc.localId, { contentJson: words("typed on 3") }, { typedOnRev: 3 });
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ pendingBaseRev: 3 });
    expect((await ops(h))[0]).toMatchObject({ baseRev: 3 });
  });

  it("keeps one archive operation with the last value and the first archivedAt", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    const first = await h.engine.archive(doc.localId, true);
    h.scheduler.advance(10);
    const second = await h.engine.archive(doc.localId, true);
    await h.engine.archive(doc.localId, false);
    const queued = await ops(h);
    expect(queued).toHaveLength(1);
    expect(queued[0]?.payload).toEqual({ type: "archive", archived: false });
    expect(second.archivedAt).toBe(first.archivedAt);
  });

  it("keeps the writer's newer set-aside choice when the answer to an earlier one arrives", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.archive(doc.localId, true);
    h.scheduler.advance(800);
    await settle();
    const first = h.transport.next();
    await h.engine.archive(doc.localId, false);
    await first.answer();
    await settle();
    expect((await h.engine.getDocument(doc.localId))?.archivedAt).toBeNull();
    await h.transport.next().answer();
    await settle();
    expect(h.transport.service.byLocalId(doc.localId)?.archivedAt).toBeNull();
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ archivedAt: null, syncState: "synced" });
  });

  it("fails an edit of an unknown draft with the engine's message", async () => {
    const h = await makeHarness();
    await expect(h.engine.edit("nope-0001", { title: "x" })).rejects.toThrow("writing-core: unknown document nope-0001");
  });

  it("refuses an edit the library could not load back, and keeps the stored words", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "Tide", contentJson: words("kept") });
    const huge = { type: "doc" as const, content: Array.from({ length: 8_001 }, () => ({ type: "paragraph" })) };
    await expect(h.engine.edit(doc.localId, { contentJson: huge })).rejects.toMatchObject({ name: "UnsupportedDocumentError" });
    expect((await h.engine.getDocument(doc.localId))?.contentJson).toEqual(words("kept"));
    expect((await ops(h))[0]?.payload).toMatchObject({ contentJson: words("kept") });
  });

  it("announces each stored change and the queue depth to subscribers", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "Tide" });
    expect(h.events.map((e) => e.type)).toEqual(["document", "queue"]);
    expect(h.events[1]).toEqual({ type: "queue", depth: 1, waiting: 1 });
    expect(h.telemetry.map((t) => t.event)).toEqual(["sync_queue_depth"]);
    expect(await h.engine.forgetDocument(doc.localId, { onlyIfSent: true })).toBe(false);
    expect(await h.engine.forgetDocument("unknown-01")).toBe(false);
    expect(await h.engine.forgetDocument(doc.localId)).toBe(true);
    expect(h.events.slice(-2)).toEqual([{ type: "removed", localId: doc.localId }, { type: "queue", depth: 0, waiting: 0 }]);
  });
});

describe("what views are handed", () => {
  it("hands a stored change's views the stored record itself, frozen: the one a listing gives", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "Tide", contentJson: words("one") });
    await h.engine.edit(doc.localId, { contentJson: words("two") });
    const announced = h.events.filter((e) => e.type === "document").map((e) => e.doc);
    const [listed] = await h.engine.listDocuments();
    expect(announced.at(-1)).toBe(listed);
    expect(Object.isFrozen(listed) && Object.isFrozen(listed!.contentJson)).toBe(true);
    expect(announced[0]).not.toBe(listed);
    expect(announced[0]!.contentJson).toEqual(words("one"));
  });

  it("keeps the words views were handed through a sent save's answer, and a read that only looks gets the stored record", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("typed") });
    const lastAnnounced = () => h.events.filter((e) => e.type === "document").at(-1)!.doc;
    const typed = lastAnnounced();
    h.scheduler.advance(800);
    await settle();
    await h.transport.next().answer();
    await settle();
    const answered = lastAnnounced();
    expect(answered).toMatchObject({ syncState: "synced", dirty: false });
    expect(answered.contentJson).toBe(typed.contentJson);
    expect(await h.engine.readDocument(doc.localId)).toBe(answered);
    const copy = await h.engine.getDocument(doc.localId);
    expect(copy).not.toBe(answered);
    expect(copy).toEqual(answered);
  });

  it("gives an edit back the stored record itself, frozen, not a copy of its words", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    const edited = await h.engine.edit(doc.localId, { contentJson: words("typed") });
    expect(edited).toBe(await h.engine.readDocument(doc.localId));
    expect(Object.isFrozen(edited.contentJson)).toBe(true);
  });

  it("stores and queues the very frozen words an edit hands it, with no copy of a long draft", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    const typed = freezeJson(words("typed\ninto a long draft"));
    const edited = await h.engine.edit(doc.localId, { contentJson: typed });
    expect(edited.contentJson).toBe(typed);
    const [save] = await ops(h);
    expect(save).toMatchObject({ type: "save", payload: { type: "save" } });
    expect((save!.payload as { contentJson: unknown }).contentJson).toBe(typed);
  });
});

describe("replies", () => {
  it("keeps both sides on a 409 and sends keep_mine at once with the words as they are then", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    const id = doc.id as number;
    h.transport.service.remoteEdit(id, words("from elsewhere"));
    await h.engine.edit(doc.localId, { contentJson: words("mine") });
    h.scheduler.advance(800);
    await settle();
    await h.transport.next().answer();
    await settle();
    const conflicted = (await h.engine.getDocument(doc.localId))!;
    expect(conflicted).toMatchObject({ syncState: "conflict", dirty: true });
    expect(conflicted.conflict).toMatchObject({ preserved: true, mine: { contentJson: words("mine") }, server: { contentJson: words("from elsewhere") } });
    expect(await ops(h)).toEqual([]);

    await h.engine.edit(doc.localId, { contentJson: words("mine, revised") });
    expect(await ops(h)).toEqual([]);
    const resolving = h.engine.resolveConflict(doc.localId, "keep_mine");
    await settle();
    const call = h.transport.next();
    expect(call.method).toBe("resolve");
    expect(call.args[1]).toMatchObject({ choice: "keep_mine", contentJson: words("mine, revised") });
    await call.answer();
    const resolved = await resolving;
    expect(resolved).toMatchObject({ syncState: "synced", conflict: null, contentJson: words("mine, revised") });
  });

  it.each([
    { name: "accepted when preserved and unchanged", editDuring: false, expected: { syncState: "synced", conflict: null, contentJson: words("from elsewhere") } },
    { name: "blocked after an edit during the conflict", editDuring: true, expected: { syncState: "conflict", conflict: { blocked: "unpreserved_local" } } },
  ])("keep_server is $name", async ({ editDuring, expected }) => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    h.transport.service.remoteEdit(doc.id as number, words("from elsewhere"));
    await h.engine.edit(doc.localId, { contentJson: words("mine") });
    h.scheduler.advance(800);
    await settle();
    await h.transport.next().answer();
    await settle();
    if (editDuring) await h.engine.edit(doc.localId, { contentJson: words("mine again") });
    expect(await h.engine.resolveConflict(doc.localId, "keep_server")).toMatchObject(expected);
    await settle();
    expect(h.transport.held).toHaveLength(0);
  });

  it("puts a 429 in error and re-arms it on going online; an edit re-arms a create refused as invalid", async () => {
    const h = await makeHarness();
    const saved = await syncedDraft(h);
    await h.engine.edit(saved.localId, { contentJson: words("more") });
    const fresh = await h.engine.createDocument({ kind: "poem", title: "New", contentJson: words("new one") });
    h.scheduler.advance(800);
    await settle();
    h.transport.held.find((c) => c.method === "save")!.fail(httpError(429, "rate_limited"));
    h.transport.held.find((c) => c.method === "create")!.fail(httpError(400, "invalid_request"));
    await settle();
    expect((await h.engine.getDocument(saved.localId))?.syncState).toBe("error");
    expect((await h.engine.getDocument(fresh.localId))?.lastError).toMatchObject({ kind: "http_4xx", status: 400, code: "invalid_request" });
    h.scheduler.advance(120_000);
    await settle();
    expect(h.transport.held).toHaveLength(0);

    h.engine.setOnline(false);
    h.engine.setOnline(true);
    await settle();
    expect(h.transport.held.map((c) => c.method)).toEqual(["save"]);
  });
});

describe("refused for good", () => {
  it.each([
    { name: "a save refused as invalid", status: 400, code: "invalid_request" },
    { name: "a save too large for the service", status: 413, code: "payload_too_large" },
  ])("$name is replaced by the newer words at the next edit", async ({ status, code }) => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("refused words") });
    h.scheduler.advance(800);
    await settle();
    h.transport.next().fail(httpError(status, code));
    await settle();
    expect((await h.engine.getDocument(doc.localId))?.syncState).toBe("error");

    await h.engine.edit(doc.localId, { contentJson: words("newer words") });
    const queued = await ops(h);
    expect(queued).toHaveLength(1);
    expect(queued[0]).toMatchObject({ attempts: 0, payload: { contentJson: words("newer words") } });
    h.scheduler.advance(800);
    await settle();
    expect(h.transport.next().args[1]).toMatchObject({ contentJson: words("newer words") });
    await h.transport.next().answer();
    await settle();
    expect(h.transport.service.byLocalId(doc.localId)?.contentJson).toEqual(words("newer words"));
  });

  it("replaces the refused words even when going online re-armed the draft before the edit", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("refused words") });
    h.scheduler.advance(800);
    await settle();
    h.transport.next().fail(httpError(400, "invalid_request"));
    await settle();
    h.engine.setOnline(false);
    await h.storage.putDocument({ ...(await h.engine.getDocument(doc.localId))!, syncState: "pending" });
    await h.engine.edit(doc.localId, { contentJson: words("newer words") });
    expect(await ops(h)).toMatchObject([{ attempts: 0, payload: { contentJson: words("newer words") } }]);
  });

  it("sends a refused create again with the newer words once edited, under the same client id", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "New", contentJson: words("refused") });
    h.scheduler.advance(800);
    await settle();
    h.transport.next().fail(httpError(400, "invalid_request"));
    await settle();
    await h.engine.edit(doc.localId, { contentJson: words("accepted") });
    expect(await ops(h)).toMatchObject([{ opId: doc.localId, type: "create", attempts: 0, payload: { contentJson: words("accepted") } }]);
    h.scheduler.advance(800);
    await settle();
    expect(h.transport.next().args[0]).toMatchObject({ clientId: doc.localId, contentJson: words("accepted") });
  });

  it("replaces a refused create in place, ahead of the set-aside queued behind it, under the same client id", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "New", contentJson: words("refused") });
    await h.engine.archive(doc.localId, true);
    const [create, setAside] = await ops(h);
    h.scheduler.advance(800);
    await settle();
    h.transport.next().fail(httpError(429, "rate_limited"));
    await settle();

    await h.engine.edit(doc.localId, { contentJson: words("accepted") });
    expect(await ops(h)).toMatchObject([
      { opId: doc.localId, seq: create!.seq, type: "create", attempts: 0, payload: { contentJson: words("accepted") } },
      { opId: setAside!.opId, type: "archive" },
    ]);
    h.scheduler.advance(800);
    await settle();
    expect(h.transport.next().args[0]).toMatchObject({ clientId: doc.localId, contentJson: words("accepted") });
    await h.transport.next().answer();
    await settle();
    expect(h.transport.next().method).toBe("archive");
    await h.transport.next().answer();
    await settle();
    expect(h.transport.service.byLocalId(doc.localId)).toMatchObject({ contentJson: words("accepted"), archivedAt: expect.any(String) });
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ syncState: "synced", dirty: false });
  });

  it("replaces a refused save in place under a new op id, keeping its place and base revision", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("refused") });
    await h.engine.archive(doc.localId, true);
    const [save] = await ops(h);
    h.scheduler.advance(800);
    await settle();
    h.transport.next().fail(httpError(413, "payload_too_large"));
    await settle();
    await h.engine.edit(doc.localId, { contentJson: words("shorter") });
    const [replaced, setAside] = await ops(h);
    expect(replaced).toMatchObject({ seq: save!.seq, type: "save", baseRev: 1, attempts: 0, payload: { contentJson: words("shorter") } });
    expect(replaced!.opId).not.toBe(save!.opId);
    expect(setAside!.type).toBe("archive");
  });

  it("reads the operation's own last answer: a resend lost after a 429 is sent again, never replaced", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("first words") });
    h.scheduler.advance(800);
    await settle();
    h.transport.next().fail(httpError(429, "rate_limited"));
    await settle();
    h.engine.setOnline(false);
    h.engine.setOnline(true);
    await settle();
    await h.transport.next().answerThenDrop();
    await settle();
    expect((await h.engine.getDocument(doc.localId))?.lastError).toMatchObject({ status: 429 });

    await h.engine.edit(doc.localId, { contentJson: words("second words") });
    for (let i = 0; i < 10 && h.transport.held.length === 0; i += 1) {
      h.scheduler.advance(60_000);
      await settle();
    }
    while (h.transport.held.length > 0) {
      await h.transport.next().answer();
      await settle();
    }
    expect(h.transport.service.byLocalId(doc.localId)?.contentJson).toEqual(words("second words"));
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ conflict: null, syncState: "synced", dirty: false });
  });

  it("keeps waiting behind a save that failed for a reason that may pass (a 404 awaits the gone check)", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("a") });
    h.scheduler.advance(800);
    await settle();
    const sent = h.transport.next();
    sent.fail(httpError(404, "not_found"));
    await settle();
    await h.engine.edit(doc.localId, { contentJson: words("b") });
    expect((await ops(h)).map((o) => o.opId)).toEqual([(sent.args[1] as { opId: string }).opId]);
  });
});

describe("retries", () => {
  it("resends the same operation after 1, 3, 10, 30, 60 and 60 s", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("again") });
    h.scheduler.advance(800);
    await settle();
    const opId = (h.transport.next().args[1] as { opId: string }).opId;
    const waits: number[] = [];
    for (let i = 0; i < 6; i += 1) {
      h.transport.next().fail(httpError(503));
      await settle();
      const [wait] = h.scheduler.pendingDelays();
      waits.push(wait as number);
      h.scheduler.advance(wait as number);
      await settle();
      expect((h.transport.next().args[1] as { opId: string }).opId).toBe(opId);
    }
    expect(waits).toEqual([1_000, 3_000, 10_000, 30_000, 60_000, 60_000]);
    expect((await ops(h))[0]?.attempts).toBe(7);
  });

  it("counts the wait before a retry from the failure, not from when the library has stored it", async () => {
    let held: Deferred<void> | null = null;
    const memory = createMemoryStoreIo();
    const io = {
      ...memory,
      write: async (name: string, pieces: readonly string[]) => {
        await held?.promise;
        return memory.write(name, pieces);
      },
    };
    const h = await makeHarness({ io });
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("slow disk") });
    h.scheduler.advance(800);
    await settle();
    const failedAt = h.scheduler.time;
    // The library is slow to store the failure: a busy machine, a slow disk.
    held = deferred();
    h.transport.next().fail(httpError(503));
    await settle();
    h.scheduler.advance(600);
    held.resolve();
    held = null;
    await settle();
    expect(h.scheduler.pendingDelays()).toEqual([400]);
    h.scheduler.advance(400);
    await settle();
    expect(h.transport.trace.at(-1)).toBe(`retry:op2@${failedAt + 1_000}`);
  });

  const variants = [
    {
      failure: "network",
      fail: (call: { fail(e: never): void }) => call.fail(networkError() as never),
      trace: ["send:op2@1600", "reply:network@1630", "retry:op2@2630", "reply:200@2630"],
      final: { syncState: "synced" },
    },
    {
      failure: "5xx",
      fail: (call: { fail(e: never): void }) => call.fail(httpError(502) as never),
      trace: ["send:op2@1600", "reply:502@1630", "retry:op2@2630", "reply:200@2630"],
      final: { syncState: "synced" },
    },
    {
      failure: "409",
      fail: (call: { answer(): Promise<void> }) => call.answer(),
      trace: ["send:op2@1600", "reply:409@1630", "send:op3@1630", "reply:200@1630"],
      final: { syncState: "synced", contentJson: words("second") },
    },
  ];

  it.each(variants)("trace after a $failure on a save", async ({ failure, fail, trace, final }) => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    if (failure === "409") h.transport.service.remoteEdit(doc.id as number, words("elsewhere"));
    await h.engine.edit(doc.localId, { contentJson: words("second") });
    h.scheduler.advance(800);
    await settle();
    h.scheduler.advance(30);
    await fail(h.transport.next() as never);
    await settle();
    if (failure === "409") void h.engine.resolveConflict(doc.localId, "keep_mine");
    else h.scheduler.advance(1_000);
    await settle();
    await h.transport.next().answer();
    await settle();
    expect(h.transport.trace.slice(2)).toEqual(trace);
    expect(await h.engine.getDocument(doc.localId)).toMatchObject(final);
    expect(h.transport.service.byLocalId(doc.localId)?.contentJson).toEqual(words("second"));
  });

  it("goes offline on a 401, and sends nothing until online again", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("x") });
    h.scheduler.advance(800);
    await settle();
    h.transport.next().fail(httpError(401));
    await settle();
    expect(h.engine.isOnline()).toBe(false);
    expect((await h.engine.getDocument(doc.localId))?.lastError).toMatchObject({ kind: "unauthorized", status: 401 });
    await h.engine.edit(doc.localId, { contentJson: words("y") });
    h.scheduler.advance(5_000);
    await h.engine.flush();
    await settle();
    expect(h.transport.held).toHaveLength(0);
    h.engine.setOnline(true);
    await settle();
    expect(h.transport.held).toHaveLength(1);
  });
});

describe("lifetime and views", () => {
  it("after dispose arms no timer and sends nothing, while local writes still reach the library", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "A" });
    h.engine.dispose();
    expect(h.scheduler.pendingDelays()).toEqual([]);
    await h.engine.edit(doc.localId, { contentJson: words("after") });
    expect(h.scheduler.pendingDelays()).toEqual([]);
    await h.engine.flush();
    await settle();
    expect(h.transport.held).toHaveLength(0);
    expect((await h.storage.getDocument(doc.localId))?.contentJson).toEqual(words("after"));
  });

  it("re-announces a draft when its first view opens it, and not for the second", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "A" });
    const before = h.events.length;
    h.engine.registerOpen(doc.localId);
    h.engine.registerOpen(doc.localId);
    await settle();
    expect(h.events.slice(before)).toEqual([{ type: "document", doc: await h.engine.getDocument(doc.localId) }]);
  });

  it("records the save's outcome, its attempts and the queue depth", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.edit(doc.localId, { contentJson: words("z") });
    h.scheduler.advance(800);
    await settle();
    h.scheduler.advance(40);
    await h.transport.next().answer();
    await settle();
    expect(h.telemetry.filter((t) => t.event === "sync_save_ok").at(-1)).toEqual({
      event: "sync_save_ok",
      outcome: "saved",
      latencyMs: 40,
      queueDepth: 0,
      attempts: 1,
      ts: "2026-01-05T09:00:01.640Z",
    });
  });
});

describe("flush", () => {
  it("sends every sendable draft at once and returns when nothing moves", async () => {
    const h = await makeHarness();
    const a = await h.engine.createDocument({ kind: "poem", title: "A" });
    const b = await h.engine.createDocument({ kind: "story", title: "B" });
    const flushing = h.engine.flush();
    await settle();
    expect(h.transport.held.map((c) => (c.args[0] as { clientId: string }).clientId)).toEqual([a.localId, b.localId]);
    for (const call of [...h.transport.held]) await call.answer();
    await flushing;
    expect(await h.engine.queueDepth()).toBe(0);
    expect(h.scheduler.pendingDelays()).toEqual([]);
  });

  it("converges when replies of several drafts and their edits arrive out of order", async () => {
    const h = await makeHarness();
    const drafts = [await syncedDraft(h, "a0"), await syncedDraft(h, "b0"), await syncedDraft(h, "c0")];
    for (const [i, d] of drafts.entries()) await h.engine.edit(d.localId, { contentJson: words(`v1 ${i}`) });
    const flushing = h.engine.flush();
    await settle();
    for (const [i, d] of drafts.entries()) await h.engine.edit(d.localId, { contentJson: words(`v2 ${i}`) });
    const [first, second, third] = h.transport.held;
    await third?.answer();
    await first?.answerThenDrop();
    await second?.answer();
    await settle();
    h.scheduler.advance(1_000);
    await settle();
    for (let round = 0; round < 20 && h.transport.held.length > 0; round += 1) {
      await h.transport.held.at(-1)?.answer();
      await settle();
    }
    await flushing;
    await h.engine.flush();
    for (const [i, d] of drafts.entries()) {
      expect(h.transport.service.byLocalId(d.localId)?.contentJson).toEqual(words(`v2 ${i}`));
      expect(await h.engine.getDocument(d.localId)).toMatchObject({ syncState: "synced", dirty: false });
    }
    expect(await h.engine.queueDepth()).toBe(0);
  });
});

describe("recover", () => {
  const AT = "2026-01-05T08:00:00.000Z";
  const record = (over: Partial<LocalDocument> = {}): LocalDocument => ({
    id: 7,
    localId: "local-0001",
    kind: "poem",
    title: "Tide",
    contentJson: words("kept words"),
    body: "kept words",
    serverRev: 3,
    dirty: false,
    syncState: "synced",
    conflict: null,
    projectId: null,
    formSlug: null,
    archivedAt: null,
    editedAt: AT,
    updatedAt: AT,
    lastError: null,
    ...over,
  });
  const op = (over: Partial<PendingOp>): PendingOp => ({
    opId: "op-aaaaaaaa",
    localId: "local-0001",
    type: "save",
    baseRev: 3,
    payload: { type: "save", contentJson: words("kept words"), title: "Tide" },
    createdAt: AT,
    attempts: 0,
    seq: 1,
    ...over,
  });

  async function recovered(documents: LocalDocument[], pendingOps: PendingOp[], extra: Record<string, unknown> = {}) {
    const content = {
      owner: OWNER,
      documents: { ...Object.fromEntries(documents.map((d) => [d.localId, d])), ...extra },
      pendingOps: Object.fromEntries(pendingOps.map((o) => [o.opId, o])),
      meta: { seq: "10" },
    };
    const h = await makeHarness({ io: createMemoryStoreIo({ [FILE]: JSON.stringify(content) }) });
    const report = await h.engine.recover();
    return { h, report, docs: await h.storage.listDocuments(), ops: await h.storage.listPendingOps() };
  }

  it.each([
    {
      name: "a create whose record is missing rebuilds the record and keeps the operation",
      documents: [],
      pendingOps: [op({ opId: "local-0001", type: "create", baseRev: null, payload: { type: "create", kind: "poem", title: "Tide", contentJson: words("kept words") } })],
      report: { replayed: 1, reminted: 0 },
      doc: { localId: "local-0001", id: null, dirty: true, syncState: "pending", body: "kept words" },
      opCount: 1,
    },
    {
      name: "a create whose record has a server id is dropped",
      documents: [record()],
      pendingOps: [op({ opId: "local-0001", type: "create", baseRev: null, payload: { type: "create", kind: "poem", title: "Tide", contentJson: words("kept words") } })],
      report: { replayed: 0, reminted: 0 },
      doc: { syncState: "synced" },
      opCount: 0,
    },
    {
      name: "a sent save past its base revision landed: syncing becomes synced",
      documents: [record({ syncState: "syncing", serverRev: 4 })],
      pendingOps: [op({ attempts: 1, baseRev: 3 })],
      report: { replayed: 0, reminted: 0 },
      doc: { syncState: "synced", dirty: false },
      opCount: 0,
    },
    {
      name: "a landed save with newer words typed since: pending, and a save re-minted",
      documents: [record({ syncState: "syncing", serverRev: 4, dirty: true, contentJson: words("newer") })],
      pendingOps: [op({ attempts: 1, baseRev: 3 })],
      report: { replayed: 0, reminted: 1 },
      doc: { syncState: "pending", dirty: true },
      opCount: 1,
    },
    {
      name: "an unanswered save is kept and its record made pending",
      documents: [record({ syncState: "syncing", dirty: true })],
      pendingOps: [op({ attempts: 1 })],
      report: { replayed: 1, reminted: 0 },
      doc: { syncState: "pending", dirty: true },
      opCount: 1,
    },
    {
      name: "an operation of a missing record that is not a create is dropped",
      documents: [],
      pendingOps: [op({})],
      report: { replayed: 0, reminted: 0 },
      doc: null,
      opCount: 0,
    },
    {
      name: "a dirty draft without a server id or operation gets a create counted as sent once",
      documents: [record({ id: null, serverRev: null, dirty: true, syncState: "error" })],
      pendingOps: [],
      report: { replayed: 0, reminted: 1 },
      doc: { syncState: "pending", lastError: null },
      opCount: 1,
    },
  ])("$name", async ({ documents, pendingOps, report, doc, opCount }) => {
    const r = await recovered(documents, pendingOps);
    expect(r.report).toMatchObject({ ...report, setAside: [], skipped: [] });
    if (doc) expect(r.docs[0]).toMatchObject(doc);
    else expect(r.docs).toEqual([]);
    expect(r.ops).toHaveLength(opCount);
    expect(r.h.events.filter((e) => e.type === "queue").at(-1)).toEqual({ type: "queue", depth: opCount, waiting: opCount });
  });

  it("re-mints a refused create in place with the stored words, ahead of the set-aside behind it", async () => {
    const refused = op({
      opId: "local-0001",
      type: "create",
      baseRev: null,
      attempts: 1,
      refused: true,
      mayHaveLanded: false,
      payload: { type: "create", kind: "poem", title: "Tide", contentJson: words("refused words") },
    });
    const setAside = op({ opId: "op-bbbbbbbb", type: "archive", baseRev: null, seq: 2, payload: { type: "archive", archived: true } });
    const r = await recovered([record({ id: null, serverRev: null, dirty: true, syncState: "error", contentJson: words("newer words") })], [refused, setAside]);
    expect(r.report).toMatchObject({ reminted: 1 });
    expect(r.ops).toMatchObject([
      { opId: "local-0001", seq: 1, type: "create", attempts: 0, payload: { contentJson: words("newer words") } },
      { opId: "op-bbbbbbbb", seq: 2, type: "archive" },
    ]);
    expect(r.ops[0]!.refused).toBeUndefined();
  });

  it("sends a draft's re-minted create before the set-aside queued ahead of it", async () => {
    const setAside = op({ opId: "op-bbbbbbbb", type: "archive", baseRev: null, payload: { type: "archive", archived: true } });
    const r = await recovered([record({ id: null, serverRev: null, dirty: true, syncState: "pending" })], [setAside]);
    expect(r.report).toMatchObject({ reminted: 1 });
    const flushing = r.h.engine.flush();
    for (let i = 0; i < 10; i += 1) {
      await settle();
      if (r.h.transport.held.length > 0) await r.h.transport.next().answer();
    }
    await flushing;
    expect(r.h.transport.service.byLocalId("local-0001")).toMatchObject({ contentJson: words("kept words"), archivedAt: expect.any(String) });
    expect(await r.h.engine.getDocument("local-0001")).toMatchObject({ syncState: "synced", dirty: false });
  });

  it("skips and reports records it cannot finish, and recovers the rest of the library", async () => {
    const r = await recovered(
      [
        record({ localId: "local-0001", serverGoneAt: AT, keptAs: "copy-0001" }),
        record({ localId: "ab", id: null, serverRev: null, dirty: true, syncState: "pending" }),
        record({ localId: "local-0002", id: null, serverRev: null, dirty: true, syncState: "pending" }),
      ],
      [],
      { "copy-0001": { localId: "copy-0001", garbage: true } },
    );
    expect(r.report).toMatchObject({ reminted: 1, setAside: [], skipped: ["local-0001", "ab"] });
    expect(r.ops).toMatchObject([{ opId: "local-0002", type: "create" }]);
    await r.h.engine.edit("local-0002", { contentJson: words("still writable") });
    expect((await r.h.engine.getDocument("local-0002"))?.contentJson).toEqual(words("still writable"));
  });

  it("gives a re-minted create one attempt and the draft's localId as its op id", async () => {
    const r = await recovered([record({ id: null, serverRev: null, dirty: true })], []);
    expect(r.ops[0]).toMatchObject({ opId: "local-0001", type: "create", attempts: 1, seq: 11 });
  });

  it("sets aside the operations of an unreadable record, reports it, and recovers the rest", async () => {
    const r = await recovered(
      [record({ localId: "local-0002", syncState: "syncing", dirty: true })],
      [op({ opId: "op-bbbbbbbb", localId: "local-0003", attempts: 1 }), op({ opId: "op-cccccccc", localId: "local-0002", attempts: 1, seq: 2 })],
      { "local-0003": { localId: "local-0003", garbage: true } },
    );
    expect(r.report).toEqual({ replayed: 1, reminted: 0, setAside: ["local-0003"], skipped: [] });
    expect(r.ops.map((o) => o.opId)).toEqual(["op-bbbbbbbb", "op-cccccccc"]);
    const flushing = r.h.engine.flush();
    await settle();
    expect(r.h.transport.held.map((c) => c.method)).toEqual(["save"]);
    await r.h.transport.next().fail(networkError());
    expect(await flushing).toEqual({ setAside: ["local-0003"] });
  });
});

describe("offline", () => {
  it("stores and queues edits, sends nothing, and flushes on going online", async () => {
    const h = await makeHarness();
    h.engine.setOnline(false);
    expect(h.events.at(-1)).toEqual({ type: "online", online: false });
    const doc = await h.engine.createDocument({ kind: "poem", title: "Offline", contentJson: words("written offline") });
    h.scheduler.advance(5_000);
    await h.engine.flush();
    await h.engine.sendDocument(doc.localId);
    await settle();
    expect(h.transport.held).toHaveLength(0);
    expect(await h.engine.queueDepth()).toBe(1);
    h.engine.setOnline(true);
    await settle();
    expect(h.transport.trace).toEqual(["send:op1@5000"]);
    await h.transport.next().answer();
    await settle();
    expect(h.transport.service.byLocalId(doc.localId)?.contentJson).toEqual(words("written offline"));
  });

  it("does nothing when told it is online while online", async () => {
    const h = await makeHarness();
    await h.engine.createDocument({ kind: "poem", title: "A" });
    h.engine.setOnline(true);
    await settle();
    expect(h.transport.held).toHaveLength(0);
    expect(h.events.some((e) => e.type === "online")).toBe(false);
  });
});

describe("listing", () => {
  it("hides a trashed draft unless asked, except while it has unsent words", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.markDeleted(doc.localId, "2026-01-05T12:00:00.000Z");
    expect(await h.engine.listDocuments()).toEqual([]);
    expect(await h.engine.listDocuments({ includeDeleted: true })).toHaveLength(1);
    await h.engine.edit(doc.localId, { title: "still typing" });
    expect(await h.engine.listDocuments()).toHaveLength(1);
  });

  it("ignores filing news older than the filing it already holds", async () => {
    const h = await makeHarness();
    const doc = await syncedDraft(h);
    await h.engine.markDeleted(doc.localId, "2026-01-05T12:00:00.000Z", "2026-01-05T12:00:00.000Z");
    const unchanged = await h.engine.markRestored(doc.localId, "2026-01-05T11:00:00.000Z");
    expect(unchanged.deletedAt).toBe("2026-01-05T12:00:00.000Z");
    expect(await h.engine.adoptFiling([
      { id: doc.id as number, projectId: 4, updatedAt: "2026-01-05T13:00:00Z" },
      { id: 999, updatedAt: "2026-01-05T13:00:00Z" },
      { id: doc.id as number, updatedAt: "yesterday" },
    ])).toEqual({ adopted: 1, skipped: 2 });
    expect((await h.engine.getDocument(doc.localId))?.projectId).toBe(4);
  });
});

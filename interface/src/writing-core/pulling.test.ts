import { describe, expect, it } from "vitest";
import type { DraftList, PurgedEntry, ServerDocument } from "../contract";
import type { LocalDocument, PendingOp } from "./records";
import { createOp, localDoc, saveOp, serverDoc, T0, T1, T2 } from "./testing/fixtures";
import { httpError, type HeldCall } from "./testing/fakeTransport";
import { FILE, makeHarness, OWNER, words } from "./testing/harness";
import { createMemoryStoreIo } from "./testing/memoryStoreIo";
import { settle } from "./testing/settle";
import { IMPORT_BATCH_MIN, IMPORT_LOADS_IN_FLIGHT, PULL_SLICE_DRAFTS } from "./pulling";

type Harness = Awaited<ReturnType<typeof makeHarness>>;
type Reply = (call: HeldCall, h: Harness) => Promise<void> | void;

const DAY = 86_400_000;
const answer: Reply = (call) => call.answer();

/// Runs `work` while answering every request the engine makes, in order, with `reply`.
async function driven<T>(h: Harness, work: Promise<T>, reply: Reply = answer): Promise<T> {
  let done = false;
  const tracked = work.finally(() => {
    done = true;
  });
  tracked.catch(() => undefined);
  for (let i = 0; i < 1000 && !done; i += 1) {
    await settle(3);
    const call = h.transport.held[0];
    if (call) await reply(call, h);
  }
  return tracked;
}

/// A library and a service seeded as a test names them; nothing is sent until asked.
async function world(init: { records?: LocalDocument[]; ops?: PendingOp[]; service?: ServerDocument[] } = {}) {
  const h = await makeHarness();
  for (const doc of init.records ?? []) await h.storage.putDocument(doc);
  for (const op of init.ops ?? []) await h.storage.putPendingOp(op);
  for (const doc of init.service ?? []) h.transport.service.drafts.set(doc.id, doc);
  return h;
}

/// The calls the engine made, as "list", "load:7", "save:7", "create".
function calls(h: { calls: string[] }): string[] {
  return h.calls;
}

function recordCalls(h: Harness): Harness & { calls: string[] } {
  const seen: string[] = [];
  const t = h.transport;
  const wrap = <K extends "list" | "load" | "save" | "create" | "archive">(method: K) => {
    const inner = t[method] as (...args: unknown[]) => Promise<unknown>;
    (t as unknown as Record<string, unknown>)[method] = (...args: unknown[]) => {
      seen.push(typeof args[0] === "number" ? `${method}:${args[0]}` : method);
      return inner(...args);
    };
  };
  for (const m of ["list", "load", "save", "create", "archive"] as const) wrap(m);
  return Object.assign(h, { calls: seen });
}

function listingWith(documents: ServerDocument[], purged: PurgedEntry[] = []): DraftList {
  return {
    documents: documents.map(({ ownerId: _o, contentJson: _c, body: _b, formSlug: _f, ...s }) => s),
    serverTime: T2,
    purged,
  };
}

function events(h: Harness, type: string) {
  return h.telemetry.filter((e) => e.event === type);
}

describe("reconcile with the listing", () => {
  it.each([
    {
      name: "a newer revision on a clean draft is loaded and its words adopted",
      local: localDoc({ serverRev: 3 }),
      remote: serverDoc({ rev: 4 }),
      calls: ["list", "load:7"],
      after: { contentJson: words("theirs"), serverRev: 4, syncState: "synced", dirty: false },
    },
    {
      name: "a newer revision on a dirty draft changes nothing",
      local: localDoc({ serverRev: 3, dirty: true, syncState: "pending" }),
      remote: serverDoc({ rev: 4 }),
      calls: ["list"],
      after: { contentJson: words("mine"), serverRev: 3, dirty: true },
    },
    {
      name: "the same revision filed in another book moves the filing only",
      local: localDoc({ serverRev: 4, filingUpdatedAt: T0 }),
      remote: serverDoc({ rev: 4, projectId: 55, updatedAt: T1 }),
      calls: ["list"],
      after: { contentJson: words("mine"), projectId: 55, filingUpdatedAt: T1, updatedAt: T1 },
    },
    {
      name: "a local filing newer than the listing's is kept",
      local: localDoc({ serverRev: 4, filingUpdatedAt: T2 }),
      remote: serverDoc({ rev: 4, projectId: 55, updatedAt: T1 }),
      calls: ["list"],
      after: { projectId: null, filingUpdatedAt: T2 },
    },
    {
      name: "the same revision trashed elsewhere is trashed here",
      local: localDoc({ serverRev: 4 }),
      remote: serverDoc({ rev: 4, deletedAt: T1, updatedAt: T1 }),
      calls: ["list"],
      after: { deletedAt: T1 },
    },
  ])("$name", async ({ local, remote, calls: expected, after }) => {
    const h = recordCalls(await world({ records: [local], service: [remote] }));
    await driven(h, h.engine.pullAll());
    expect(calls(h)).toEqual(expected);
    expect(await h.engine.getDocument(local.localId)).toMatchObject(after);
    expect(events(h, "sync_pull_ok")).toEqual([expect.objectContaining({ documents: 1 })]);
  });

  it("hands the page a turn after every slice of a long listing's drafts", async () => {
    let turns = 0;
    const h = await makeHarness({ options: { yieldToPage: async () => void (turns += 1) } });
    const count = 2 * PULL_SLICE_DRAFTS + 5;
    for (let i = 0; i < count; i += 1) {
      const id = 100 + i;
      await h.storage.putDocument(localDoc({ id, localId: `local-${String(i).padStart(4, "0")}`, serverRev: 4 }));
      h.transport.service.drafts.set(id, serverDoc({ id, rev: 4 }));
    }
    await driven(h, h.engine.pullAll());
    expect(turns).toBe(2);
    expect(events(h, "sync_pull_ok")).toEqual([expect.objectContaining({ documents: count })]);
  });

  it("imports a draft from another device under a new localId, but not while a sent create is unanswered", async () => {
    const other = serverDoc({ id: 40, rev: 2, title: "Elsewhere" });
    const h = recordCalls(
      await world({
        records: [localDoc({ id: null, localId: "local-new", serverRev: null, dirty: true, syncState: "pending" })],
        ops: [createOp({ localId: "local-new", opId: "local-new", attempts: 1 })],
        service: [other],
      }),
    );
    await driven(h, h.engine.pullAll());
    expect(calls(h)).toEqual(["list"]);
    expect(await h.storage.findByServerId(40)).toBeNull();

    await h.storage.deletePendingOp("local-new");
    await driven(h, h.engine.pullAll());
    expect(await h.storage.findByServerId(40)).toMatchObject({
      localId: "id-000001",
      title: "Elsewhere",
      syncState: "synced",
      serverRev: 2,
    });
  });

  it.each([
    { name: "a create refused on its only send", op: { attempts: 1, refused: true, mayHaveLanded: false }, readable: true, imported: true },
    { name: "a refused create an earlier send may have delivered", op: { attempts: 2, refused: true, mayHaveLanded: true }, readable: true, imported: false },
    { name: "the sent create of a record set aside as unreadable", op: { attempts: 1 }, readable: false, imported: true },
  ])("counts $name as answered when importing: $imported", async ({ op, readable, imported }) => {
    const record = readable
      ? localDoc({ id: null, localId: "local-new", serverRev: null, dirty: true, syncState: "error" })
      : { localId: "local-new", unreadable: true };
    const content = {
      owner: OWNER,
      documents: { "local-new": record },
      pendingOps: { "local-new": createOp({ localId: "local-new", opId: "local-new", ...op }) },
      meta: { seq: "1" },
    };
    const h = await makeHarness({ io: createMemoryStoreIo({ [FILE]: JSON.stringify(content) }) });
    h.transport.service.drafts.set(40, serverDoc({ id: 40, rev: 2, title: "Elsewhere" }));
    await driven(h, h.engine.pullAll());
    expect((await h.storage.findByServerId(40)) !== null).toBe(imported);
  });

  it("does not import a second copy of a draft whose create went out while the listing was in flight", async () => {
    const h = await world({ service: [] });
    const doc = await h.engine.createDocument({ kind: "poem", title: "New", contentJson: words("new words") });
    const pulling = h.engine.pullAll();
    await settle();
    const list = h.transport.next();
    h.scheduler.advance(800);
    await settle();
    const create = h.transport.held.find((c) => c.method === "create")!;
    await create.answerThenDrop();
    await list.answer();
    await driven(h, pulling);
    expect(await h.engine.listDocuments()).toMatchObject([{ localId: doc.localId }]);
    h.scheduler.advance(1_000);
    await settle();
    await h.transport.next().answer();
    await settle();
    expect(await h.engine.listDocuments()).toMatchObject([{ localId: doc.localId, id: h.transport.service.byLocalId(doc.localId)!.id }]);
  });

  it("keeps words typed while the pull's load was out", async () => {
    const h = await world({ records: [localDoc({ serverRev: 3 })], service: [serverDoc({ rev: 4 })] });
    const pulling = h.engine.pullAll();
    await settle();
    await h.transport.next().answer();
    await settle();
    const load = h.transport.next();
    expect(load.method).toBe("load");
    await h.engine.edit("local-0001", { contentJson: words("typed meanwhile") });
    await load.answer();
    await pulling;
    expect(await h.engine.getDocument("local-0001")).toMatchObject({ contentJson: words("typed meanwhile"), dirty: true });
  });

  it("skips a draft whose load fails, reports it once across pulls, and pulls the rest", async () => {
    const drafts = [1, 2, 3].map((id) => localDoc({ id, localId: `local-000${id}`, serverRev: 1 }));
    const remote = [1, 2, 3].map((id) => serverDoc({ id, rev: 2, contentJson: words(`theirs ${id}`) }));
    const h = await world({ records: drafts, service: remote });
    const failTwo: Reply = (call) =>
      call.method === "load" && call.args[0] === 2 ? call.fail(httpError(500)) : call.answer();
    await driven(h, h.engine.pullAll(), failTwo);
    await driven(h, h.engine.pullAll(), failTwo);
    const words1 = (await h.engine.getDocument("local-0001"))?.contentJson;
    expect(words1).toEqual(words("theirs 1"));
    expect((await h.engine.getDocument("local-0002"))?.contentJson).toEqual(words("mine"));
    expect((await h.engine.getDocument("local-0003"))?.contentJson).toEqual(words("theirs 3"));
    expect(events(h, "api_failure")).toEqual([expect.objectContaining({ status: 500, errorKind: "http_5xx" })]);
    expect(events(h, "sync_pull_ok")).toHaveLength(2);
    expect(events(h, "sync_pull_failed")).toEqual([]);
  });

  it.each([
    { name: "a draft new to the library", held: [], listed: true },
    { name: "a newer revision of a draft it holds", held: [localDoc({ id: 1, localId: "local-0001", serverRev: 1 })], listed: true },
    { name: "a draft missing from the listing, found by a probe", held: [localDoc({ id: 1, localId: "local-0001", serverRev: 1 })], listed: false },
  ])("skips $name that the library cannot store, reports it once across pulls, and pulls the rest", async ({ held, listed }) => {
    const longPoem = Array.from({ length: 8_001 }, (_, i) => `line ${i}`).join("\n");
    const unstorable = serverDoc({ id: 1, rev: 2, contentJson: null, body: longPoem });
    const known = localDoc({ id: 3, localId: "local-0003", serverRev: 1 });
    const others = [serverDoc({ id: 2, rev: 1 }), serverDoc({ id: 3, rev: 2 })];
    const h = await world({ records: [...held, known], service: [unstorable, ...others] });
    const reply: Reply = (call) => (call.method === "list" && !listed ? call.respond(listingWith(others)) : call.answer());
    await driven(h, h.engine.pullAll(), reply);
    await driven(h, h.engine.pullAll(), reply);
    expect(await h.storage.findByServerId(1)).toEqual(held[0] ?? null);
    expect(await h.storage.findByServerId(2)).toMatchObject({ contentJson: words("theirs") });
    expect(await h.engine.getDocument("local-0003")).toMatchObject({ serverRev: 2, contentJson: words("theirs") });
    expect(events(h, "app_error")).toEqual([expect.objectContaining({ name: "pull_draft_unstorable", fatal: false })]);
    expect(events(h, "sync_pull_ok")).toHaveLength(2);
  });

  it.each([
    { name: "a lost session on a load", failing: "load", status: 401, kind: "unauthorized", online: false },
    { name: "a failing listing", failing: "list", status: 503, kind: "http_5xx", online: true },
  ])("ends the pull on $name, keeping what was stored", async ({ failing, status, kind, online }) => {
    const h = await world({ records: [localDoc({ serverRev: 3 })], service: [serverDoc({ rev: 4 })] });
    const reply: Reply = (call) => (call.method === failing ? call.fail(httpError(status)) : call.answer());
    await expect(driven(h, h.engine.pullAll(), reply)).rejects.toMatchObject({ name: "TransportError", kind });
    expect(events(h, "sync_pull_failed")).toEqual([expect.objectContaining({ errorKind: kind })]);
    expect(h.engine.isOnline()).toBe(online);
    expect(await h.engine.getDocument("local-0001")).toMatchObject({ serverRev: 3 });
  });
});

describe("pull of one draft", () => {
  it.each([
    { name: "an unknown draft is imported", records: [], expect: { id: 7, serverRev: 4 }, calls: ["load:7"] },
    {
      name: "a draft with local words is returned unchanged, unloaded",
      records: [localDoc({ dirty: true, syncState: "pending" })],
      expect: { contentJson: words("mine"), dirty: true },
      calls: [],
    },
    { name: "a clean draft is loaded even at the same revision", records: [localDoc({ serverRev: 4 })], expect: { contentJson: words("theirs") }, calls: ["load:7"] },
  ])("$name", async ({ records, expect: after, calls: expected }) => {
    const h = recordCalls(await world({ records, service: [serverDoc({ rev: 4 })] }));
    expect(await driven(h, h.engine.pull(7))).toMatchObject(after);
    expect(calls(h)).toEqual(expected);
  });

  it("gives null for a draft the service does not have", async () => {
    const h = await world();
    expect(await driven(h, h.engine.pull(99))).toBeNull();
  });

  it.each([
    { name: "a pull of the draft", second: (h: Harness): Promise<unknown> => h.engine.pull(7) },
    { name: "a listing pull", second: (h: Harness): Promise<unknown> => h.engine.pullAll() },
  ])("takes a late answer to an earlier load beside $name for an old answer, not for lost writes", async ({ second }) => {
    const h = await world({ records: [localDoc({ serverRev: 3 })], service: [serverDoc({ rev: 3, contentJson: words("mine") })] });
    h.transport.service.remoteEdit(7, words("revision four"));
    const first = h.engine.pull(7);
    await settle();
    const late = h.transport.next();
    const older = structuredClone(h.transport.service.drafts.get(7));
    h.transport.service.remoteEdit(7, words("revision five"));
    const running = second(h);
    for (let i = 0; i < 20; i += 1) {
      await settle(3);
      await h.transport.held.find((call) => call !== late)?.answer();
    }
    await running;
    expect(await h.engine.getDocument("local-0001")).toMatchObject({ serverRev: 5, contentJson: words("revision five") });

    late.respond({ document: older });
    await first;
    h.scheduler.advance(60_000);
    await settle();
    expect(await h.engine.getDocument("local-0001")).toMatchObject({
      serverRev: 5,
      syncState: "synced",
      dirty: false,
      conflict: null,
      contentJson: words("revision five"),
    });
    expect(await h.storage.listPendingOps()).toEqual([]);
    expect(h.transport.held).toEqual([]);
  });
});

describe("purge notices", () => {
  const gone = { id: 7, purgedAt: T1 };
  it.each([
    { name: "a clean draft that is not open is pruned", over: {}, open: false, outcome: "pruned" },
    { name: "an open draft is marked gone", over: {}, open: true, outcome: "marked" },
    { name: "a draft with unsent words is marked gone", over: { dirty: true, syncState: "pending" as const }, open: false, outcome: "marked" },
    {
      name: "a draft already gone with unsent words is held as it is",
      over: { dirty: true, syncState: "pending" as const, serverGoneAt: T0 },
      open: false,
      outcome: "held",
    },
  ])("$name", async ({ over, open, outcome }) => {
    const h = recordCalls(await world({ records: [localDoc(over)] }));
    if (open) h.engine.registerOpen("local-0001");
    await driven(h, h.engine.pullAll(), (call) =>
      call.method === "list" ? call.respond(listingWith([], [gone])) : call.answer(),
    );
    const doc = await h.engine.getDocument("local-0001");
    const removed = h.events.some((e) => e.type === "removed" && e.localId === "local-0001");
    expect(calls(h)).toEqual(["list"]);
    switch (outcome) {
      case "pruned":
        expect(doc).toBeNull();
        expect(removed).toBe(true);
        expect(events(h, "sync_gone")).toEqual([expect.objectContaining({ pruned: 1, markedGone: 0, hidden: 0 })]);
        break;
      case "marked":
        expect(doc?.serverGoneAt).toBe(h.scheduler.now().toISOString());
        expect(removed).toBe(false);
        expect(events(h, "sync_gone")).toEqual([expect.objectContaining({ pruned: 0, markedGone: 1 })]);
        break;
      case "held":
        expect(doc).toMatchObject({ serverGoneAt: T0, dirty: true });
        expect(events(h, "sync_gone")).toEqual([]);
        break;
    }
  });
});

describe("probing drafts missing from the listing", () => {
  const missing = (n: number) =>
    Array.from({ length: n }, (_, i) => localDoc({ id: i + 1, localId: `local-${String(i + 1).padStart(4, "0")}`, serverRev: 1 }));

  it("probes at most 20 a pull, stops at the first unknown answer, and tries never-probed drafts first", async () => {
    const h = recordCalls(await world({ records: missing(25) }));
    const stopAtThree: Reply = (call) =>
      call.method === "load" && call.args[0] === 3 ? call.fail(httpError(503)) : call.answer();
    await driven(h, h.engine.pullAll(), stopAtThree);
    expect(calls(h)).toEqual(["list", "load:1", "load:2", "load:3"]);
    expect((await h.engine.getDocument("local-0001"))?.serverGoneAt).toBeTruthy();
    expect((await h.engine.getDocument("local-0003"))?.serverGoneAt).toBeUndefined();

    h.calls.length = 0;
    await driven(h, h.engine.pullAll());
    const probed = calls(h).slice(1);
    expect(probed).toEqual(Array.from({ length: 20 }, (_, i) => `load:${i + 4}`));

    h.calls.length = 0;
    await driven(h, h.engine.pullAll());
    expect(calls(h)).toEqual(["list", "load:24", "load:25", "load:3"]);
    const all = await h.storage.listDocuments();
    expect(all.every((d) => d.serverGoneAt)).toBe(true);
  });

  it("asks about a gone draft again only 24 hours after it was marked, and revives it when found", async () => {
    const h = recordCalls(await world({ records: missing(1) }));
    await driven(h, h.engine.pullAll());
    expect(events(h, "sync_gone")).toEqual([expect.objectContaining({ hidden: 1, markedGone: 0 })]);
    h.transport.service.drafts.set(1, serverDoc({ id: 1, rev: 5 }));

    h.scheduler.advance(DAY - 1);
    h.calls.length = 0;
    await driven(h, h.engine.pullAll(), (call) => (call.method === "list" ? call.respond(listingWith([])) : call.answer()));
    expect(calls(h)).toEqual(["list"]);

    h.scheduler.advance(1);
    h.calls.length = 0;
    await driven(h, h.engine.pullAll(), (call) => (call.method === "list" ? call.respond(listingWith([])) : call.answer()));
    expect(calls(h)).toEqual(["list", "load:1"]);
    const doc = await h.engine.getDocument("local-0001");
    expect(doc).toMatchObject({ serverRev: 5, contentJson: words("theirs"), syncState: "synced" });
    expect(doc?.serverGoneAt).toBeUndefined();
  });

  it("revives a gone draft with unsent words when a probe finds it, and sends them", async () => {
    const h = recordCalls(
      await world({
        records: [localDoc({ serverRev: 4, dirty: true, syncState: "pending", serverGoneAt: T0, contentJson: words("kept safe") })],
        ops: [saveOp({ baseRev: 4, attempts: 0 }, "kept safe")],
        service: [serverDoc({ rev: 4 })],
      }),
    );
    h.scheduler.advance(DAY);
    await driven(h, h.engine.pullAll(), (call) => (call.method === "list" ? call.respond(listingWith([])) : call.answer()));
    const doc = await h.engine.getDocument("local-0001");
    expect(doc).toMatchObject({ syncState: "pending", dirty: true, contentJson: words("kept safe") });
    expect(doc?.serverGoneAt).toBeUndefined();
    h.scheduler.advance(800);
    await driven(h, h.engine.flush());
    expect(calls(h)).toEqual(["list", "load:7", "save:7"]);
    expect(h.transport.service.drafts.get(7)?.contentJson).toEqual(words("kept safe"));
  });

  it("goes offline when a probe meets a lost session", async () => {
    const h = await world({ records: missing(2) });
    await driven(h, h.engine.pullAll(), (call) => (call.method === "load" ? call.fail(httpError(401)) : call.answer()));
    expect(h.engine.isOnline()).toBe(false);
    expect((await h.engine.getDocument("local-0001"))?.serverGoneAt).toBeUndefined();
  });
});

describe("revive and settle", () => {
  it("revives a gone draft listed again and sends its queued words 800 ms later", async () => {
    const h = await world({
      records: [localDoc({ serverRev: 4, dirty: true, syncState: "error", serverGoneAt: T0, lastError: { kind: "http_4xx", status: 404, code: "not_found", at: T0 } })],
      ops: [saveOp({ baseRev: 4, attempts: 1 }, "mine")],
      service: [serverDoc({ rev: 4 })],
    });
    await driven(h, h.engine.pullAll());
    const doc = await h.engine.getDocument("local-0001");
    expect(doc).toMatchObject({ syncState: "pending", lastError: null });
    expect(doc?.serverGoneAt).toBeUndefined();
    expect(h.transport.held).toEqual([]);
    h.scheduler.advance(799);
    await settle();
    expect(h.transport.held).toEqual([]);
    h.scheduler.advance(1);
    await settle();
    await driven(h, h.engine.flush());
    expect(h.transport.trace.filter((t) => t.startsWith("send") || t.startsWith("retry")).at(-1)).toMatch(/@800$/);
    expect(h.transport.service.drafts.get(7)?.contentJson).toEqual(words("mine"));
  });

  it.each([
    {
      name: "a gone draft with only an archive queued is settled: archive dropped, synced, still gone",
      over: { syncState: "pending" as const },
      ops: [saveOp({ type: "archive", payload: { type: "archive", archived: true }, baseRev: null, attempts: 0 })],
      after: { syncState: "synced", serverGoneAt: T0 },
      queued: 0,
    },
    {
      name: "a gone draft with unsent words is left to be kept",
      over: { dirty: true, syncState: "pending" as const },
      ops: [saveOp({ attempts: 0 })],
      after: { syncState: "pending", dirty: true },
      queued: 1,
    },
  ])("$name", async ({ over, ops, after, queued }) => {
    const h = await world({ records: [localDoc({ serverGoneAt: T0, ...over })], ops });
    await driven(h, h.engine.pullAll());
    expect(await h.engine.getDocument("local-0001")).toMatchObject(after);
    expect(await h.storage.listPendingOps()).toHaveLength(queued);
    await driven(h, h.engine.flush());
    expect(h.transport.trace.filter((t) => !t.startsWith("reply"))).toHaveLength(1);
  });
});

describe("gone answers to sends", () => {
  async function failedSave(probeReply: Reply) {
    const h = recordCalls(await world({ records: [localDoc({ serverRev: 3 })], service: [] }));
    await h.engine.edit("local-0001", { contentJson: words("lost?") });
    h.scheduler.advance(800);
    await driven(h, h.engine.flush(), (call, hh) => (call.method === "load" ? probeReply(call, hh) : call.answer()));
    return h;
  }

  it("marks the draft gone when the probe after a save's 404 also finds nothing", async () => {
    const h = await failedSave(answer);
    expect(calls(h)).toEqual(["save:7", "load:7"]);
    expect(await h.engine.getDocument("local-0001")).toMatchObject({ serverGoneAt: expect.any(String), dirty: true });
    expect(events(h, "sync_gone")).toEqual([expect.objectContaining({ markedGone: 1, hidden: 0 })]);
    expect(await h.storage.listPendingOps()).toHaveLength(1);
  });

  it("leaves the draft in error when the probe gets no answer", async () => {
    const h = await failedSave((call) => call.fail(httpError(503)));
    const doc = await h.engine.getDocument("local-0001");
    expect(doc).toMatchObject({ syncState: "error", lastError: { status: 404 } });
    expect(doc?.serverGoneAt).toBeUndefined();
  });

  it("marks a create answered 410 gone_forever gone at once, without a probe", async () => {
    const h = recordCalls(await world());
    const doc = await h.engine.createDocument({ kind: "poem", title: "Never", contentJson: words("never") });
    h.scheduler.advance(800);
    await driven(h, h.engine.flush(), (call) => call.fail(httpError(410, "gone_forever")));
    expect(calls(h)).toEqual(["create"]);
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ serverGoneAt: expect.any(String) });
    expect(events(h, "sync_gone")).toEqual([expect.objectContaining({ markedGone: 1 })]);
  });
});

describe("a service that reuses ids or loses writes", () => {
  const story = (over: Partial<LocalDocument> = {}) =>
    localDoc({ kind: "story", title: "Old story", contentJson: words("the story"), serverCreatedAt: T0, serverRev: 3, ...over });
  const newPoem = serverDoc({ kind: "poem", title: "New poem", createdAt: T2, rev: 1, contentJson: words("the poem") });

  it.each([
    { name: "a gone, hidden story is not revived by a new poem under its id", local: story({ serverGoneAt: T1 }), remote: newPoem, listed: false },
    { name: "a synced story is not overwritten by a new poem under its id", local: story(), remote: newPoem, listed: false },
    {
      name: "a story with unsent words keeps them, and sends nothing to the poem",
      local: story({ dirty: true, syncState: "pending", contentJson: words("unsent story") }),
      ops: [saveOp({ attempts: 0, payload: { type: "save", contentJson: words("unsent story"), title: "Old story" } })],
      remote: newPoem,
      listed: true,
    },
    {
      name: "a draft of the same kind made at another time is another draft",
      local: story(),
      remote: serverDoc({ kind: "story", createdAt: T2, rev: 5, contentJson: words("someone else's story") }),
      listed: false,
    },
  ])("$name", async ({ local, ops, remote, listed }) => {
    const h = recordCalls(await world({ records: [local], ops: ops ?? [], service: [remote] }));
    await driven(h, h.engine.pullAll());
    await driven(h, h.engine.flush());
    const mine = await h.engine.getDocument("local-0001");
    expect(mine).toMatchObject({ id: null, serverGoneAt: expect.any(String), contentJson: local.contentJson });
    expect(h.engine.isListed(mine!)).toBe(listed);
    const tied = (await h.storage.listDocuments()).filter((d) => d.id === 7);
    expect(tied).toMatchObject([{ kind: remote.kind, contentJson: remote.contentJson, syncState: "synced" }]);
    expect(calls(h).filter((c) => c.startsWith("save"))).toEqual([]);
    expect(h.transport.service.drafts.get(7)?.contentJson).toEqual(remote.contentJson);
  });

  it.each([
    { name: "a 409", reply: (call: HeldCall) => call.answer() },
    { name: "a save applied", reply: (call: HeldCall) => call.respond({ outcome: "saved", rev: 4, body: "unsent story" }) },
  ])("keeps a story untied when the answer to a save sent before the id was reused is $name", async ({ reply }) => {
    const h = await world({
      records: [story({ dirty: true, syncState: "pending", contentJson: words("unsent story") })],
      ops: [saveOp({ attempts: 0, payload: { type: "save", contentJson: words("unsent story"), title: "Old story" } })],
      service: [serverDoc({ kind: "story", createdAt: T0, rev: 3 })],
    });
    const flushing = h.engine.flush();
    await settle();
    const save = h.transport.next();
    h.transport.service.drafts.set(7, newPoem);
    const pulling = h.engine.pullAll();
    for (let i = 0; i < 50 && h.transport.held.length < 2; i += 1) await settle(3);
    for (let i = 0; i < 50; i += 1) {
      await settle(3);
      const call = h.transport.held.find((c) => c !== save);
      if (call) await call.answer();
    }
    await pulling;
    await reply(save);
    await flushing;
    expect(await h.engine.getDocument("local-0001")).toMatchObject({
      id: null,
      conflict: null,
      serverGoneAt: expect.any(String),
      contentJson: words("unsent story"),
    });
    expect(await h.storage.findByServerId(7)).toMatchObject({ kind: "poem", contentJson: words("the poem") });
  });

  it("revives a gone draft listed again when it is the same draft", async () => {
    const h = await world({ records: [story({ serverGoneAt: T1, serverRev: 4 })], service: [serverDoc({ kind: "story", createdAt: T0, rev: 4 })] });
    await driven(h, h.engine.pullAll());
    const doc = await h.engine.getDocument("local-0001");
    expect(doc).toMatchObject({ id: 7 });
    expect(doc?.serverGoneAt).toBeUndefined();
  });

  it("unties a draft whose id a create's answer gives to another draft of this library", async () => {
    const h = await world({ records: [story({ clientId: "local-0001" })] });
    const fresh = await h.engine.createDocument({ kind: "poem", title: "New poem", contentJson: words("the poem") });
    h.scheduler.advance(800);
    await settle();
    h.transport.next().respond({ document: newPoem, created: true, createdRev: 1 });
    await settle();
    expect(await h.engine.getDocument(fresh.localId)).toMatchObject({ id: 7, syncState: "synced" });
    expect(await h.engine.getDocument("local-0001")).toMatchObject({ id: null, serverGoneAt: expect.any(String), contentJson: words("the story") });
  });

  it("marks gone a draft missing from the listing whose id now loads another draft", async () => {
    const h = await world({ records: [story()] });
    const probed: Reply = (call) => (call.method === "load" ? call.respond({ document: newPoem }) : call.answer());
    await driven(h, h.engine.pullAll(), probed);
    expect(await h.engine.getDocument("local-0001")).toMatchObject({ id: null, serverGoneAt: expect.any(String), contentJson: words("the story") });
  });

  it.each([
    { name: "the listing", pull: (h: Harness): Promise<unknown> => h.engine.pullAll() },
    { name: "a pull of the draft", pull: (h: Harness): Promise<unknown> => h.engine.pull(7) },
  ])("sends the words again when $name shows a revision below the one held", async ({ pull }) => {
    const restored = serverDoc({ kind: "story", createdAt: T0, rev: 5, contentJson: words("older words") });
    const h = await world({ records: [story({ serverRev: 9, contentJson: words("newest words") })], service: [restored] });
    await driven(h, pull(h));
    expect(await h.engine.getDocument("local-0001")).toMatchObject({ syncState: "pending", dirty: true, serverRev: 5 });
    h.scheduler.advance(800);
    await settle();
    expect(h.transport.next().args[1]).toMatchObject({ baseRev: 5, contentJson: words("newest words") });
    await h.transport.next().answer();
    await settle();
    expect(h.transport.service.drafts.get(7)).toMatchObject({ rev: 6, contentJson: words("newest words") });
    expect(await h.engine.getDocument("local-0001")).toMatchObject({ syncState: "synced", dirty: false, serverRev: 6 });
  });
});

describe("loading the drafts a listing brings", () => {
  const listedDrafts = (count: number) =>
    Array.from({ length: count }, (_, i) => serverDoc({ id: 300 + i, title: `Draft ${i}`, contentJson: words(`draft ${i}`), body: `draft ${i}` }));

  /// A library of three import batches' worth of listed drafts, recovered, whose every file write
  /// waits until the test lets it land (in the order they were asked for).
  async function importWithHeldWrites() {
    const drafts = listedDrafts(IMPORT_BATCH_MIN * 3);
    const h = await world({ service: drafts });
    await h.engine.recover();
    const write = h.io.write;
    const heldWrites: Array<() => void> = [];
    h.io.write = (name, contents) => new Promise<void>((land) => heldWrites.push(land)).then(() => write(name, contents));
    return { drafts, h, heldWrites };
  }

  it("keeps a few loads of drafts to import under way at once, and stores them all in listing order", async () => {
    const drafts = listedDrafts(IMPORT_LOADS_IN_FLIGHT + 6);
    const h = recordCalls(await world({ records: [localDoc({ id: 7 })], service: [serverDoc({ rev: 3 }), ...drafts] }));
    const pulling = h.engine.pullAll();
    await settle(3);
    await h.transport.next().answer();
    await settle(3);
    expect(h.transport.held.map((c) => `${c.method}:${String(c.args[0])}`)).toEqual(
      drafts.slice(0, IMPORT_LOADS_IN_FLIGHT).map((d) => `load:${d.id}`),
    );
    await driven(h, pulling);
    const imported = (await h.engine.listDocuments()).filter((d) => d.id !== 7);
    expect(imported.map((d) => d.id)).toEqual(drafts.map((d) => d.id));
    expect(calls(h).filter((c) => c.startsWith("load")).sort()).toEqual(drafts.map((d) => `load:${d.id}`).sort());
  });

  it("goes on loading while a batch of imports is being written, and the batches keep listing order", async () => {
    const { drafts, h, heldWrites } = await importWithHeldWrites();
    const pulling = h.engine.pullAll();
    const loaded = new Set<number>();
    for (let i = 0; i < 200 && loaded.size < drafts.length; i += 1) {
      await settle(3);
      const call = h.transport.held[0];
      if (!call) continue;
      if (call.method === "load") loaded.add(call.args[0] as number);
      await call.answer();
    }
    // Every draft was loaded while the first batch's write had not landed.
    expect(loaded.size).toBe(drafts.length);
    expect(heldWrites).toHaveLength(1);
    for (let i = 0; i < 20 && heldWrites.length > 0; i += 1) {
      heldWrites.shift()!();
      await settle(3);
    }
    await pulling;
    expect((await h.engine.listDocuments()).map((d) => d.id)).toEqual(drafts.map((d) => d.id));
  });

  it("ends a pull that lost its session only once the batch it was writing has landed", async () => {
    const { drafts, h, heldWrites } = await importWithHeldWrites();
    let ended = false;
    const pulling = h.engine.pullAll().finally(() => (ended = true));
    pulling.catch(() => undefined);
    const lostAt = drafts[IMPORT_BATCH_MIN * 2]!.id;
    for (let i = 0; i < 200 && heldWrites.length === 0; i += 1) await settle(3);
    for (let i = 0; i < 200 && h.transport.held.length > 0; i += 1) {
      const call = h.transport.held[0]!;
      await (call.method === "load" && call.args[0] === lostAt ? call.fail(httpError(401)) : call.answer());
      await settle(3);
    }
    expect(ended).toBe(false);
    heldWrites.shift()!();
    await expect(pulling).rejects.toMatchObject({ kind: "unauthorized" });
    expect((await h.engine.listDocuments()).map((d) => d.id)).toEqual(drafts.slice(0, IMPORT_BATCH_MIN).map((d) => d.id));
    expect(heldWrites).toEqual([]);
  });

  it("fails the pull on a lost session met by a load started ahead, storing none of the drafts loaded after it", async () => {
    const h = await world({ service: listedDrafts(6) });
    const lost: Reply = (call) => (call.method === "load" && call.args[0] === 301 ? call.fail(httpError(401)) : call.answer());
    await expect(driven(h, h.engine.pullAll(), lost)).rejects.toMatchObject({ kind: "unauthorized" });
    expect((await h.engine.listDocuments()).map((d) => d.id)).toEqual([]);
    expect(h.engine.isOnline()).toBe(false);
  });
});

describe("against a service that reuses an id or goes back a revision", () => {
  /// Lets the engine send everything it has queued, answering each request.
  async function sendAll(h: Harness): Promise<void> {
    h.scheduler.advance(800);
    await driven(h, h.engine.flush());
  }

  it("keeps a lost story's words apart from the new poem the service made under its id", async () => {
    const h = await makeHarness();
    const story = await h.engine.createDocument({ kind: "story", title: "Story", contentJson: words("the story") });
    await sendAll(h);
    const id = (await h.engine.getDocument(story.localId))!.id!;
    h.transport.service.lose(id);
    await driven(h, h.engine.pullAll());
    expect(await h.engine.getDocument(story.localId)).toMatchObject({ id, serverGoneAt: expect.any(String) });

    h.transport.service.reuseId(id, "poem", words("the poem"));
    await driven(h, h.engine.pullAll());
    expect(await h.engine.getDocument(story.localId)).toMatchObject({ id: null, serverGoneAt: expect.any(String), contentJson: words("the story") });
    expect(await h.storage.findByServerId(id)).toMatchObject({ kind: "poem", contentJson: words("the poem"), syncState: "synced" });

    const kept = await h.engine.keepAsNew(story.localId);
    await sendAll(h);
    expect(h.transport.service.drafts.get(id)?.contentJson).toEqual(words("the poem"));
    expect(h.transport.service.byLocalId(kept!.localId)).toMatchObject({ kind: "story", contentJson: words("the story") });
  });

  it("sends the words again after a restore took the service back to an older revision", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "Poem", contentJson: words("first") });
    await sendAll(h);
    for (const text of ["second", "third"]) {
      await h.engine.edit(doc.localId, { contentJson: words(text) });
      await sendAll(h);
    }
    const id = (await h.engine.getDocument(doc.localId))!.id!;
    expect(h.transport.service.drafts.get(id)).toMatchObject({ rev: 3, contentJson: words("third") });

    h.transport.service.restore(id, 1);
    await driven(h, h.engine.pullAll());
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ syncState: "pending", dirty: true });
    await sendAll(h);
    expect(h.transport.service.drafts.get(id)).toMatchObject({ rev: 2, contentJson: words("third") });
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ syncState: "synced", dirty: false, serverRev: 2 });
  });

  it("sends the writer's set-aside again with the words after a restore took the service back before it", async () => {
    const h = await makeHarness();
    const doc = await h.engine.createDocument({ kind: "poem", title: "Poem", contentJson: words("first") });
    await sendAll(h);
    await h.engine.edit(doc.localId, { contentJson: words("second") });
    await sendAll(h);
    await h.engine.archive(doc.localId, true);
    await sendAll(h);
    const id = (await h.engine.getDocument(doc.localId))!.id!;
    expect(h.transport.service.drafts.get(id)).toMatchObject({ rev: 2, archivedAt: expect.any(String) });

    h.transport.service.restore(id, 1);
    await driven(h, h.engine.pullAll());
    await sendAll(h);
    await driven(h, h.engine.pullAll());
    expect(h.transport.service.drafts.get(id)).toMatchObject({ contentJson: words("second"), archivedAt: expect.any(String) });
    expect(await h.engine.getDocument(doc.localId)).toMatchObject({ syncState: "synced", dirty: false, archivedAt: expect.any(String) });
    expect(await h.storage.listPendingOps()).toEqual([]);
  });
});

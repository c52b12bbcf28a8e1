import { describe, expect, it } from "vitest";
import { displaySyncState, hasUnsentWork, isListedDocument } from "./listing";
import { mergeServerDocument } from "./merge";
import { planEnqueue, typedBaseRev } from "./queue";
import { applyConflictReply, applyDocumentReply, applyFailure, applySaveReply, refusedForGood } from "./replies";
import { retryDelayMs } from "./retry";
import { pickNextOp, replayStep } from "./schedule";
import { words } from "./testing/harness";
import { createOp, localDoc, saveOp, serverDoc, T0, T1, T2 } from "./testing/fixtures";
import { TransportError } from "./transport";

describe("planEnqueue", () => {
  it.each([
    {
      name: "an unsent create is rewritten in place with the same id and seq",
      record: localDoc({ id: null, contentJson: words("newer") }),
      ops: [createOp({ attempts: 0, seq: 4 })],
      expected: { kind: "rewrite", op: { opId: "local-0001", seq: 4, type: "create", attempts: 0 } },
    },
    {
      name: "a never-sent create becomes a save once the draft has a server id",
      record: localDoc({ id: 7 }),
      ops: [createOp({ attempts: 0, seq: 4 })],
      expected: { kind: "rewrite", op: { opId: "local-0001", seq: 4, type: "save", payload: { type: "save" } } },
    },
    {
      name: "a sent save makes the words wait for its reply",
      record: localDoc({ dirty: true }),
      ops: [saveOp({ attempts: 1 })],
      expected: { kind: "wait" },
    },
    {
      name: "the answered operation no longer counts, so a follow-up is added",
      record: localDoc({ dirty: true, pendingBaseRev: 2 }),
      ops: [saveOp({ attempts: 1 })],
      sent: "op-save-0001",
      expected: { kind: "add", type: "save", baseRev: 2 },
    },
    {
      name: "a create refused for good is rewritten in place, unsent, keeping its client id",
      record: localDoc({ id: null, contentJson: words("newer") }),
      ops: [createOp({ attempts: 2, seq: 4, refused: true, mayHaveLanded: true })],
      expected: { kind: "rewrite", freshOpId: false, op: { opId: "local-0001", seq: 4, attempts: 0, mayHaveLanded: true, payload: { contentJson: words("newer") } } },
    },
    {
      name: "a save refused for good is rewritten in place under a fresh op id",
      record: localDoc({ dirty: true, contentJson: words("newer") }),
      ops: [saveOp({ attempts: 1, seq: 4, baseRev: 2, refused: true, mayHaveLanded: false })],
      expected: { kind: "rewrite", freshOpId: true, op: { seq: 4, baseRev: 2, attempts: 0, payload: { contentJson: words("newer") } } },
    },
    {
      name: "a refused save that was sent again since waits for that send's answer",
      record: localDoc({ dirty: true }),
      ops: [saveOp({ attempts: 2, mayHaveLanded: true })],
      expected: { kind: "wait" },
    },
    {
      name: "an archive does not count as a write",
      record: localDoc({ id: null }),
      ops: [{ ...saveOp(), type: "archive" as const, payload: { type: "archive" as const, archived: true } }],
      expected: { kind: "add", type: "create", baseRev: null },
    },
  ])("$name", ({ record, ops, sent, expected }) => {
    expect(planEnqueue(record, ops, sent)).toMatchObject(expected);
  });

  it("puts the newest words into the rewritten operation", () => {
    const plan = planEnqueue(localDoc({ id: null, contentJson: words("newer"), title: "New" }), [createOp({ attempts: 0 })]);
    expect(plan.kind === "rewrite" && plan.op.payload).toEqual({ type: "create", kind: "poem", title: "New", contentJson: words("newer") });
  });
});

describe("typedBaseRev", () => {
  const clean = localDoc({ adoptedRev: 5, serverRev: 5 });
  it.each([
    { name: "older typed revision on a clean draft", record: clean, typed: 3, ops: [], expected: 3 },
    { name: "typed at the adopted revision", record: clean, typed: 5, ops: [], expected: null },
    { name: "typed past it", record: clean, typed: 6, ops: [], expected: null },
    { name: "not passed", record: clean, typed: undefined, ops: [], expected: null },
    { name: "a dirty draft", record: { ...clean, dirty: true }, typed: 3, ops: [], expected: null },
    { name: "no adopted revision", record: localDoc(), typed: 3, ops: [], expected: null },
    { name: "no server id", record: { ...clean, id: null }, typed: 3, ops: [], expected: null },
    { name: "a write queued", record: clean, typed: 3, ops: [saveOp()], expected: null },
    { name: "a malformed revision counts as 0", record: clean, typed: -2, ops: [], expected: 0 },
  ])("$name → $expected", ({ record, typed, ops, expected }) => {
    expect(typedBaseRev(record, ops, typed)).toBe(expected);
  });
});

describe("mergeServerDocument", () => {
  it.each([
    {
      name: "an older copy is never adopted",
      local: localDoc({ serverRev: 6 }),
      copy: serverDoc({ rev: 4 }),
      keep: false,
      expected: { contentJson: words("mine"), serverRev: 6 },
    },
    {
      name: "new words are adopted and remembered as adopted",
      local: localDoc({ serverRev: 3, adoptedRev: 1 }),
      copy: serverDoc({ rev: 4 }),
      keep: false,
      expected: { contentJson: words("theirs"), serverRev: 4, adoptedRev: 4, dirty: false, syncState: "synced" },
    },
    {
      name: "the same words keep the earlier adopted revision",
      local: localDoc({ serverRev: 3, adoptedRev: 1, contentJson: words("theirs") }),
      copy: serverDoc({ rev: 4 }),
      keep: false,
      expected: { serverRev: 4, adoptedRev: 1 },
    },
    {
      name: "keeping local words leaves them dirty and pending, with the copy's body",
      local: localDoc({ dirty: true, pendingBaseRev: 2 }),
      copy: serverDoc({ rev: 4 }),
      keep: true,
      expected: { contentJson: words("mine"), body: "theirs", dirty: true, syncState: "pending", pendingBaseRev: 2 },
    },
    {
      name: "a copy without a tree is read from its body",
      local: null,
      copy: serverDoc({ contentJson: null, body: "line one\nline two" }),
      keep: false,
      expected: { localId: "fresh-0001", contentJson: words("line one\nline two"), adoptedRev: 4 },
    },
    {
      name: "newer local filing wins over the copy's",
      local: localDoc({ projectId: 3, filingUpdatedAt: T2 }),
      copy: serverDoc({ projectId: 9, updatedAt: T1 }),
      keep: false,
      expected: { projectId: 3, filingUpdatedAt: T2 },
    },
    {
      name: "older local filing gives way",
      local: localDoc({ projectId: 3, filingUpdatedAt: T0 }),
      copy: serverDoc({ projectId: 9, updatedAt: T1 }),
      keep: false,
      expected: { projectId: 9, filingUpdatedAt: T1 },
    },
  ])("$name", ({ local, copy, keep, expected }) => {
    expect(mergeServerDocument(local, copy, "fresh-0001", keep)).toMatchObject(expected);
  });

  it("clears gone and conflict marks, and drops pendingBaseRev unless local words are kept", () => {
    const merged = mergeServerDocument(localDoc({ serverGoneAt: T0, pendingBaseRev: 2 }), serverDoc(), "x", false);
    expect(merged).not.toHaveProperty("serverGoneAt");
    expect(merged).not.toHaveProperty("pendingBaseRev");
    expect(merged.conflict).toBeNull();
  });

  it("takes the edit time from the copy only when asked", () => {
    expect(mergeServerDocument(localDoc(), serverDoc(), "x", false).editedAt).toBe(T0);
    expect(mergeServerDocument(localDoc(), serverDoc(), "x", false, { adoptEditedAt: true }).editedAt).toBe(T1);
  });
});

describe("reply rules", () => {
  describe("save answered saved or noop", () => {
    it.each([
      { name: "words unchanged", record: localDoc({ dirty: true, syncState: "syncing" }), rev: 4, expected: { dirty: false, syncState: "synced", serverRev: 4 }, followUp: false },
      { name: "typed on during the send", record: localDoc({ dirty: true, syncState: "syncing", contentJson: words("mine and more") }), rev: 4, expected: { dirty: true, syncState: "pending", serverRev: 4 }, followUp: true },
      { name: "a lower rev than known", record: localDoc({ dirty: true, serverRev: 9 }), rev: 4, expected: { serverRev: 9 }, followUp: false },
    ])("$name", ({ record, rev, expected, followUp }) => {
      const result = applySaveReply(record, saveOp(), { outcome: "saved", rev, body: "mine" });
      expect(result.doc).toMatchObject({ ...expected, lastError: null, body: "mine" });
      expect(result.followUp).toBe(followUp);
    });
  });

  describe("save answered 409", () => {
    it.each([
      { name: "words unchanged keep the service's preserved flag", record: localDoc({ dirty: true }), preserved: true, expected: true },
      { name: "words changed in flight were never preserved", record: localDoc({ dirty: true, contentJson: words("later") }), preserved: true, expected: false },
      { name: "not preserved stays not preserved", record: localDoc({ dirty: true }), preserved: false, expected: false },
    ])("$name", ({ record, preserved, expected }) => {
      const doc = applyConflictReply(record, saveOp(), { server: serverDoc(), conflictVersionId: 31, preserved }, T2);
      expect(doc).toMatchObject({ dirty: true, syncState: "conflict", serverRev: 3 });
      expect(doc.conflict).toMatchObject({ preserved: expected, conflictVersionId: 31, blocked: null, detectedAt: T2 });
      expect(doc.conflict?.mine.contentJson).toEqual(record.contentJson);
    });
  });

  describe("create, resolve and archive answered with a document", () => {
    it.each([
      {
        name: "create noop at createdRev with the same words → adopted, synced",
        record: localDoc({ id: null, dirty: true, contentJson: words("theirs") }),
        sent: createOp({}, "theirs"),
        copy: serverDoc({ rev: 4 }),
        outcome: "noop" as const,
        produced: 4,
        expected: { kind: "adopt", followUp: false, doc: { syncState: "synced", id: 7 } },
      },
      {
        name: "create noop at createdRev with different local words → adopted keeping them, save follows",
        record: localDoc({ id: null, dirty: true, contentJson: words("mine") }),
        sent: createOp({}, "mine"),
        copy: serverDoc({ rev: 4 }),
        outcome: "noop" as const,
        produced: 4,
        expected: { kind: "adopt", followUp: true, doc: { syncState: "pending", dirty: true, contentJson: words("mine") } },
      },
      {
        name: "copy moved past the create, local words as created → the service's words are adopted",
        record: localDoc({ id: null, dirty: true }),
        sent: createOp({}, "mine"),
        copy: serverDoc({ rev: 6 }),
        outcome: "noop" as const,
        produced: 4,
        expected: { kind: "adopt", followUp: false, doc: { contentJson: words("theirs"), syncState: "synced" } },
      },
      {
        name: "copy moved past the create, writer changed the words since → conflict",
        record: localDoc({ id: null, dirty: true, contentJson: words("mine, later") }),
        sent: createOp({}, "mine"),
        copy: serverDoc({ rev: 6 }),
        outcome: "noop" as const,
        produced: 4,
        expected: { kind: "conflict", doc: { syncState: "conflict", id: 7, conflict: { preserved: false, conflictVersionId: null } } },
      },
      {
        name: "archive answered at another revision while unsent words wait → conflict",
        record: localDoc({ dirty: true, contentJson: words("unsent") }),
        sent: { ...saveOp(), type: "archive" as const, payload: { type: "archive" as const, archived: true } },
        copy: serverDoc({ rev: 5 }),
        outcome: "saved" as const,
        produced: 3,
        expected: { kind: "conflict", doc: { conflict: { preserved: false } } },
      },
    ])("$name", ({ record, sent, copy, outcome, produced, expected }) => {
      expect(applyDocumentReply(record, sent, copy, outcome, produced, T2)).toMatchObject(expected);
    });
  });

  describe("failures", () => {
    it.each([
      { error: new TransportError("http_5xx", { status: 503 }), record: localDoc(), expected: { syncState: "pending", lastError: null } },
      { error: new TransportError("network"), record: localDoc({ conflict: applyConflictReply(localDoc(), saveOp(), { server: serverDoc(), conflictVersionId: null, preserved: true }, T0).conflict }), expected: { syncState: "conflict" } },
      { error: new TransportError("http_4xx", { status: 429, code: "rate_limited" }), record: localDoc(), expected: { syncState: "error", lastError: { kind: "http_4xx", status: 429, code: "rate_limited", at: T2 } } },
      { error: new TransportError("unauthorized", { status: 401 }), record: localDoc(), expected: { syncState: "error", lastError: { kind: "unauthorized", status: 401 } } },
    ])("$error.kind $error.status → $expected.syncState", ({ error, record, expected }) => {
      expect(applyFailure(record, error, T2)).toMatchObject(expected);
    });

    it.each([
      [400, true],
      [413, true],
      [429, true],
      [401, false],
      [404, false],
      [409, false],
      [410, false],
    ])("a %i counts as refused for good: %s", (status, expected) => {
      expect(refusedForGood(new TransportError(status === 401 ? "unauthorized" : "http_4xx", { status }))).toBe(expected);
    });
  });
});

describe("retry ladder", () => {
  it("waits 1, 3, 10, 30 s, then every 60 s", () => {
    expect([1, 2, 3, 4, 5, 6, 20].map((n) => retryDelayMs(n))).toEqual([1_000, 3_000, 10_000, 30_000, 60_000, 60_000, 60_000]);
  });
  it("falls back to the default ladder when given an empty one", () => {
    expect(retryDelayMs(2, [])).toBe(3_000);
    expect(retryDelayMs(9, [5, 7])).toBe(7);
  });
});

describe("next operation and replay", () => {
  const resolve = { ...saveOp({ opId: "op-resolve-01", seq: 2 }), type: "resolve" as const, payload: { type: "resolve" as const, choice: "keep_mine" as const, contentJson: words("x"), title: "t" } };
  it("sends only a resolution while in conflict, else the oldest operation", () => {
    const inConflict = applyConflictReply(localDoc(), saveOp(), { server: serverDoc(), conflictVersionId: null, preserved: true }, T0);
    expect(pickNextOp(inConflict, [saveOp(), resolve])?.opId).toBe("op-resolve-01");
    expect(pickNextOp(inConflict, [saveOp()])).toBeNull();
    expect(pickNextOp(localDoc(), [saveOp(), resolve])?.opId).toBe("op-save-0001");
  });

  it.each([
    { name: "a save whose record is missing is dropped", op: saveOp(), record: null, action: "delete" },
    { name: "a create whose record is missing rebuilds it", op: createOp({ attempts: 0 }), record: null, action: "rebuild_and_keep" },
    { name: "a create whose draft has a server id is dropped", op: createOp(), record: localDoc({ id: 7 }), action: "delete" },
    { name: "a sent save past its base revision landed", op: saveOp({ baseRev: 2 }), record: localDoc({ serverRev: 3, syncState: "syncing" }), action: "landed" },
    { name: "a sent save at its base revision is kept", op: saveOp({ baseRev: 3 }), record: localDoc({ serverRev: 3 }), action: "keep" },
    { name: "a save typed on an older revision is kept", op: saveOp({ baseRev: 2 }), record: localDoc({ serverRev: 3, pendingBaseRev: 2 }), action: "keep" },
  ])("$name", ({ op, record, action }) => {
    expect(replayStep(op, record).action).toBe(action);
  });

  it("turns a landed save's syncing record synced when clean and pending when dirty", () => {
    expect(replayStep(saveOp({ baseRev: 2 }), localDoc({ syncState: "syncing" }))).toMatchObject({ doc: { syncState: "synced" } });
    expect(replayStep(saveOp({ baseRev: 2 }), localDoc({ syncState: "syncing", dirty: true }))).toMatchObject({ doc: { syncState: "pending" } });
  });

  it("rebuilds a missing record from its create with the create's time and words", () => {
    const step = replayStep(createOp({}, "lost record"), null);
    expect(step).toMatchObject({ doc: { id: null, localId: "local-0001", body: "lost record", dirty: true, syncState: "pending", editedAt: T0 } });
  });
});

describe("listing rules", () => {
  const ctx = { open: false, includeDeleted: false, keptTargetPresent: false };
  it.each([
    { name: "a plain draft", doc: localDoc(), ctx, listed: true },
    { name: "a trashed clean draft", doc: localDoc({ deletedAt: T1 }), ctx, listed: false },
    { name: "a trashed draft when trash is asked for", doc: localDoc({ deletedAt: T1 }), ctx: { ...ctx, includeDeleted: true }, listed: true },
    { name: "a trashed draft in error", doc: localDoc({ deletedAt: T1, syncState: "error" as const }), ctx, listed: true },
    { name: "a gone draft with nothing unsent", doc: localDoc({ serverGoneAt: T1 }), ctx, listed: false },
    { name: "a gone draft still open", doc: localDoc({ serverGoneAt: T1 }), ctx: { ...ctx, open: true }, listed: true },
    { name: "a gone draft with unsent words", doc: localDoc({ serverGoneAt: T1, dirty: true }), ctx, listed: true },
    { name: "a kept draft whose copy exists", doc: localDoc({ keptAs: "copy-0001" }), ctx: { ...ctx, keptTargetPresent: true }, listed: false },
    { name: "a kept draft still open", doc: localDoc({ keptAs: "copy-0001" }), ctx: { ...ctx, keptTargetPresent: true, open: true }, listed: true },
  ])("$name → listed $listed", ({ doc, ctx: c, listed }) => {
    expect(isListedDocument(doc, c)).toBe(listed);
  });

  it("reads a gone draft as gone_on_server and counts any unconfirmed state as unsent work", () => {
    expect(displaySyncState(localDoc({ serverGoneAt: T1 }))).toBe("gone_on_server");
    expect(displaySyncState(localDoc({ syncState: "error" }))).toBe("error");
    expect([localDoc(), localDoc({ dirty: true }), localDoc({ syncState: "pending" })].map(hasUnsentWork)).toEqual([false, true, true]);
  });
});

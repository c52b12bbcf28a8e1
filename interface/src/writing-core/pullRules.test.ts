import { describe, expect, it } from "vitest";
import {
  hasUnacknowledgedCreate,
  needsSettling,
  orderProbes,
  probeNote,
  purgeStep,
  reconcilePlan,
  sameDraft,
  ungoneForm,
  type ProbeCandidate,
} from "./pullRules";
import type { PendingOp } from "./records";
import { createOp, localDoc, saveOp, serverDoc, T0, T1 } from "./testing/fixtures";
import { SCHEDULER_EPOCH } from "./testing/manualScheduler";

const archiveOp: PendingOp = saveOp({ type: "archive", payload: { type: "archive", archived: true }, baseRev: null });
const AT_T0 = SCHEDULER_EPOCH;
const DAY = 86_400_000;

describe("orderProbes", () => {
  const c = (id: number, rank: 0 | 1 = 0, order = id): ProbeCandidate => ({ id, localId: `l${id}`, rank, order });
  it.each([
    { name: "never-probed before unanswered", cands: [c(1), c(2)], stamps: [["l1", 5]], expected: [2, 1] },
    { name: "the older unanswered probe first", cands: [c(1), c(2)], stamps: [["l1", 9], ["l2", 4]], expected: [2, 1] },
    { name: "drafts not yet gone before gone ones", cands: [c(9, 1, 0), c(30)], stamps: [], expected: [30, 9] },
    { name: "gone drafts by the time they were marked", cands: [c(1, 1, 500), c(2, 1, 100)], stamps: [], expected: [2, 1] },
    { name: "at most 20", cands: Array.from({ length: 25 }, (_, i) => c(25 - i)), stamps: [], expected: Array.from({ length: 20 }, (_, i) => i + 1) },
  ])("$name", ({ cands, stamps, expected }) => {
    const map = new Map(stamps as [string, number][]);
    expect(orderProbes(cands, map).map((x) => x.id)).toEqual(expected);
  });
});

describe("probeNote", () => {
  it.each([
    { name: "a draft not yet gone is a rank-0 candidate", over: {}, purged: false, now: AT_T0, expected: { kind: "candidate", settle: false, rank: 0 } },
    { name: "a gone draft within the day is only settled", over: { serverGoneAt: T0 }, purged: false, now: AT_T0 + DAY - 1, expected: { kind: "skip", settle: true } },
    { name: "a gone draft after the day is a rank-1 candidate", over: { serverGoneAt: T0 }, purged: false, now: AT_T0 + DAY, expected: { kind: "candidate", settle: true, rank: 1 } },
    { name: "an unreadable gone time counts as long ago", over: { serverGoneAt: "yesterday" }, purged: false, now: AT_T0, expected: { kind: "candidate", settle: true, rank: 1 } },
    { name: "a purged draft is never probed", over: {}, purged: true, now: AT_T0, expected: { kind: "skip", settle: false } },
  ])("$name", ({ over, purged, now, expected }) => {
    const note = probeNote(localDoc(over), 7, purged, now);
    expect({ kind: note.kind, settle: note.settle, ...(note.kind === "candidate" ? { rank: note.candidate.rank } : {}) }).toEqual(expected);
  });
});

describe("purge and settle rules", () => {
  it.each([
    { name: "a clean idle draft is pruned", over: {}, ops: [], busy: false, expected: "prune" },
    { name: "an archive-only queue still prunes", over: {}, ops: [archiveOp], busy: false, expected: "prune" },
    { name: "an open or sending draft is marked", over: {}, ops: [], busy: true, expected: "mark" },
    { name: "a journaled draft is marked", over: { keptAs: "copy-1" }, ops: [], busy: false, expected: "mark" },
    { name: "a draft mid-send is marked", over: { syncState: "syncing" as const }, ops: [], busy: false, expected: "mark" },
    { name: "queued words are marked", over: {}, ops: [saveOp()], busy: false, expected: "mark" },
    { name: "a conflict already gone is held", over: { serverGoneAt: T0, dirty: true, syncState: "conflict" as const }, ops: [], busy: false, expected: "held" },
  ])("$name", ({ over, ops, busy, expected }) => {
    expect(purgeStep(localDoc(over), ops, busy)).toBe(expected);
  });

  it.each([
    { name: "a gone draft with an archive queued", over: { serverGoneAt: T0 }, ops: [archiveOp], expected: true },
    { name: "a gone draft in error", over: { serverGoneAt: T0, syncState: "error" as const }, ops: [], expected: true },
    { name: "a gone draft already at rest", over: { serverGoneAt: T0 }, ops: [], expected: false },
    { name: "a gone draft with unsent words", over: { serverGoneAt: T0, dirty: true, syncState: "pending" as const }, ops: [saveOp()], expected: false },
    { name: "a draft the service has", over: { syncState: "error" as const }, ops: [], expected: false },
  ])("settles $name: $expected", ({ over, ops, expected }) => {
    expect(needsSettling(localDoc(over), ops)).toBe(expected);
  });

  it("un-gone: pending with queued operations, as it was without", () => {
    const gone = localDoc({ serverGoneAt: T0, syncState: "error", lastError: { kind: "http_4xx", status: 404, at: T0 } });
    expect(ungoneForm(gone, [saveOp()])).toEqual({ ...localDoc({ syncState: "pending", lastError: null }) });
    expect(ungoneForm(gone, [])).toEqual(localDoc({ syncState: "error", lastError: gone.lastError }));
  });

  it("an unacknowledged create is a sent create of a draft that is not gone", () => {
    const sent = createOp({ attempts: 1 });
    expect(hasUnacknowledgedCreate([sent], [localDoc({ id: null })])).toBe(true);
    expect(hasUnacknowledgedCreate([createOp({ attempts: 0 })], [localDoc({ id: null })])).toBe(false);
    expect(hasUnacknowledgedCreate([sent], [localDoc({ id: null, serverGoneAt: T0 })])).toBe(false);
  });
});

describe("sameDraft", () => {
  it.each([
    { name: "same kind and creation time", local: { serverCreatedAt: T0 }, remote: { createdAt: T0 }, same: true },
    { name: "the same instant written another way", local: { serverCreatedAt: "2026-01-05T09:00:00Z" }, remote: { createdAt: T0 }, same: true },
    { name: "another creation time", local: { serverCreatedAt: T0 }, remote: { createdAt: T1 }, same: false },
    { name: "a listing's whole second of a time held to the millisecond", local: { serverCreatedAt: "2026-01-05T09:00:00.437Z" }, remote: { createdAt: "2026-01-05T09:00:00Z" }, same: true },
    { name: "a load's millisecond of a time held to the second", local: { serverCreatedAt: "2026-01-05T10:00:00+01:00" }, remote: { createdAt: "2026-01-05T09:00:00.437Z" }, same: true },
    { name: "tenths against milliseconds", local: { serverCreatedAt: "2026-01-05T09:00:00.4Z" }, remote: { createdAt: "2026-01-05T09:00:00.437Z" }, same: true },
    { name: "the next whole second", local: { serverCreatedAt: "2026-01-05T09:00:00.437Z" }, remote: { createdAt: "2026-01-05T09:00:01Z" }, same: false },
    { name: "another millisecond, both to the millisecond", local: { serverCreatedAt: "2026-01-05T09:00:00.437Z" }, remote: { createdAt: "2026-01-05T09:00:00.438Z" }, same: false },
    { name: "another kind", local: { serverCreatedAt: T0 }, remote: { kind: "story" as const }, same: false },
    { name: "a record that never learnt the creation time, same kind", local: {}, remote: { createdAt: T1 }, same: true },
  ])("$name: $same", ({ local, remote, same }) => {
    expect(sameDraft(localDoc(local), serverDoc(remote))).toBe(same);
  });
});

describe("reconcilePlan of a listed draft at the revision held", () => {
  const held = "2026-01-05T09:00:00.437Z";
  it.each([
    { name: "the set-aside time to the second only", archivedAt: "2026-01-05T09:00:00Z", plan: "keep" },
    { name: "set aside at another time", archivedAt: "2026-01-05T09:30:00Z", plan: "filing" },
    { name: "taken out of the set-aside", archivedAt: null, plan: "filing" },
  ])("$name: $plan", ({ archivedAt, plan }) => {
    const { ownerId: _o, contentJson: _c, body: _b, formSlug: _f, ...summary } = serverDoc({ rev: 3, archivedAt });
    expect(reconcilePlan(localDoc({ archivedAt: held }), [], summary, false)).toBe(plan);
  });
});

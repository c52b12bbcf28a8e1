/// What a pull decides about each draft, and the rules of drafts gone from the service and of
/// keep-as-new. Pure: every function takes the records as stored now and returns what to do;
/// the pulling and keeping loops read, ask, and perform.

import { jsonEqual, type DocumentSummary, type ServerDocument } from "../contract";
import type { LocalDocument, PendingOp } from "./records";
import { isNewer, sameInstant, timeOf } from "./times";
import type { TransportError } from "./transport";
import { unsentRecord } from "./unsentRecord";

/// At most this many drafts missing from the listing are loaded in one pull, so a library full
/// of drafts the service lost cannot turn every pull into hundreds of requests.
export const MAX_PROBES_PER_PULL = 20;
/// A draft already known gone is asked about again at most once a day.
export const REPROBE_INTERVAL_MS = 86_400_000;

/// The draft has words, a decision or an operation the service has not seen.
export function hasLocalWork(record: LocalDocument, draftOps: readonly PendingOp[]): boolean {
  return record.dirty || record.conflict !== null || draftOps.length > 0;
}

/// A queued create the service may have received without the reply reaching us: until it is
/// answered, a draft the listing shows and the library does not know may be that very create.
/// A create refused on every send never reached the service, and the create of a gone draft or
/// of a record set aside as unreadable can never be answered, so none of those holds imports.
export function hasUnacknowledgedCreate(ops: readonly PendingOp[], records: readonly LocalDocument[]): boolean {
  const waiting = new Set(records.filter((doc) => !doc.serverGoneAt).map((doc) => doc.localId));
  return ops.some((op) => op.type === "create" && waiting.has(op.localId) && (op.mayHaveLanded ?? op.attempts > 0));
}

/// The service's draft is the one the record is tied to: the fields a draft never changes agree
/// (its kind, and when the service made it, where the record knows that). A service that
/// reuses an id hands over another draft under it, which must never take the record's place.
export function sameDraft(record: LocalDocument, copy: Pick<DocumentSummary, "kind" | "createdAt">): boolean {
  if (record.kind !== copy.kind) return false;
  return record.serverCreatedAt === undefined || sameInstant(record.serverCreatedAt, copy.createdAt);
}

/// The record once the service's id turns out to name another draft: no longer tied to any
/// service draft, and gone, so nothing of it is sent and the writer can keep its words as new.
export function untied(record: LocalDocument, now: string): LocalDocument {
  const { adoptedRev: _adopted, pendingBaseRev: _base, serverCreatedAt: _created, ...rest } = record;
  return { ...rest, id: null, serverRev: null, serverGoneAt: now };
}

/// The service holds the draft at a revision below the one the record had seen when the load
/// went out (`revWhenAsked`): it lost writes (a restore). The record's words go out again
/// against the service's revision, so it is never shown as saved while the service lacks them.
/// A revision the record passed only after the load went out is a late answer, not a loss: a
/// newer load or a save's answer got there first.
export function resentAfterLostWrites(record: LocalDocument, serviceRev: number, revWhenAsked: number | null): LocalDocument | null {
  if (record.serverRev === null || revWhenAsked === null || serviceRev >= revWhenAsked) return null;
  const { adoptedRev: _adopted, pendingBaseRev: _base, ...rest } = record;
  return { ...rest, serverRev: serviceRev, dirty: true, syncState: "pending", lastError: null };
}

export type ReconcilePlan = "keep" | "load" | "filing";

function filingDiffers(record: LocalDocument, summary: DocumentSummary): boolean {
  return (
    !sameInstant(summary.archivedAt ?? null, record.archivedAt ?? null) ||
    (summary.projectId ?? null) !== (record.projectId ?? null) ||
    !sameInstant(summary.deletedAt ?? null, record.deletedAt ?? null)
  );
}

/// How a known draft meets the service's listing (or a direct pull when `summary` is null):
/// local work always wins; a newer or unknown revision is loaded; the same revision filed
/// elsewhere only moves the filing.
export function reconcilePlan(
  record: LocalDocument,
  draftOps: readonly PendingOp[],
  summary: DocumentSummary | null,
  force: boolean,
): ReconcilePlan {
  if (hasLocalWork(record, draftOps)) return "keep";
  if (force || record.serverRev === null || (summary !== null && summary.rev !== record.serverRev)) return "load";
  if (summary !== null && summary.rev >= (record.serverRev ?? 0) && filingDiffers(record, summary)) return "filing";
  return "keep";
}

/// The listing's filing over the record as stored now, or null when the record has since
/// gained local work or a filing newer than the listing's.
export function filingFromSummary(
  current: LocalDocument,
  draftOps: readonly PendingOp[],
  summary: DocumentSummary,
): LocalDocument | null {
  if (hasLocalWork(current, draftOps)) return null;
  if (isNewer(current.filingUpdatedAt, summary.updatedAt)) return null;
  return {
    ...current,
    archivedAt: summary.archivedAt ?? null,
    projectId: summary.projectId ?? null,
    deletedAt: summary.deletedAt ?? null,
    filingUpdatedAt: summary.updatedAt,
    updatedAt: summary.updatedAt,
  };
}

/// A record free of its own words and decisions, whose queue holds nothing but archives: the
/// service losing it loses nothing of the writer's.
export function isPrunable(record: LocalDocument, draftOps: readonly PendingOp[]): boolean {
  return (
    !record.dirty &&
    record.conflict === null &&
    (record.syncState === "synced" || record.syncState === "pending" || record.syncState === "error") &&
    draftOps.every((op) => op.type === "archive")
  );
}

export type PurgeStep = "prune" | "held" | "mark";

/// What a purge notice does to one draft. `busy` is true while the draft is open or sending.
export function purgeStep(record: LocalDocument, draftOps: readonly PendingOp[], busy: boolean): PurgeStep {
  if (!busy && !record.keptAs && record.syncState !== "syncing" && isPrunable(record, draftOps)) return "prune";
  return record.serverGoneAt ? "held" : "mark";
}

/// The record as it is once the service has it again: sending resumes when operations wait.
export function ungoneForm(record: LocalDocument, draftOps: readonly PendingOp[]): LocalDocument {
  const { serverGoneAt: _gone, ...rest } = record;
  if (draftOps.length > 0 && record.conflict === null) return { ...rest, syncState: "pending", lastError: null };
  return rest;
}

/// A gone draft that has something to settle and nothing of the writer's to lose: its queue
/// is dropped and it rests `synced`, still gone.
export function needsSettling(record: LocalDocument, draftOps: readonly PendingOp[]): boolean {
  if (!record.serverGoneAt || !isPrunable(record, draftOps)) return false;
  return draftOps.length > 0 || record.syncState !== "synced" || record.lastError !== null;
}

export interface ProbeCandidate {
  id: number;
  localId: string;
  /// 0: not yet marked gone; 1: gone and due for a re-check.
  rank: 0 | 1;
  order: number;
}

export type ProbeNote =
  /// Not a candidate; a gone draft is still noted for settling.
  | { kind: "skip"; settle: boolean }
  | { kind: "candidate"; candidate: ProbeCandidate; settle: boolean };

/// Whether a draft missing from the listing is probed in this pull, and whether it is noted
/// for settling. `now` is epoch milliseconds.
export function probeNote(record: LocalDocument, id: number, purged: boolean, now: number): ProbeNote {
  const gone = Boolean(record.serverGoneAt);
  if (purged) return { kind: "skip", settle: gone };
  if (!gone) return { kind: "candidate", candidate: { id, localId: record.localId, rank: 0, order: id }, settle: false };
  // An unreadable mark counts as long ago, so the draft is asked about rather than left for ever.
  const goneAt = timeOf(record.serverGoneAt) ?? 0;
  if (now - goneAt < REPROBE_INTERVAL_MS) return { kind: "skip", settle: true };
  return { kind: "candidate", candidate: { id, localId: record.localId, rank: 1, order: goneAt }, settle: true };
}

/// The candidates to probe now, least recently probed first (never probed before any that got
/// no answer), then the drafts not yet known gone, then by age, at most `MAX_PROBES_PER_PULL`.
export function orderProbes(
  candidates: readonly ProbeCandidate[],
  stamps: ReadonlyMap<string, number>,
): ProbeCandidate[] {
  const stampOf = (c: ProbeCandidate) => stamps.get(c.localId) ?? 0;
  return [...candidates]
    .sort((a, b) => stampOf(a) - stampOf(b) || a.rank - b.rank || a.order - b.order || a.id - b.id)
    .slice(0, MAX_PROBES_PER_PULL);
}

export type ProbeAnswer = { kind: "present"; document: ServerDocument } | { kind: "gone" } | { kind: "unknown" };

/// A failed load read as a probe answer: only the service's own "not found" says it is gone.
export function probeFailure(error: TransportError): ProbeAnswer {
  return error.status === 404 && error.code === "not_found" ? { kind: "gone" } : { kind: "unknown" };
}

/// The new draft that carries a gone draft's words: unsent, unfiled, with the source's words,
/// kind, archive state and time of last edit.
export function keptCopyOf(record: LocalDocument, localId: string, now: string): LocalDocument {
  return unsentRecord({
    localId,
    kind: record.kind,
    title: record.title,
    contentJson: record.contentJson,
    archivedAt: record.archivedAt,
    editedAt: record.editedAt,
    updatedAt: now,
  });
}

/// A copy that no longer holds the source's words belongs to the writer now; finishing the
/// keep would drop the source's words, so the keep is abandoned instead.
export function copyDiverged(source: LocalDocument, copy: LocalDocument): boolean {
  return copy.title !== source.title || !jsonEqual(copy.contentJson, source.contentJson);
}

/// The copy of an abandoned keep needs its own create when it has never reached the service
/// and nothing of it is queued to get it there.
export function copyNeedsCreate(copy: LocalDocument, copyOps: readonly PendingOp[]): boolean {
  return copy.id === null && copy.conflict === null && !copyOps.some((op) => op.type === "create" || op.type === "save");
}

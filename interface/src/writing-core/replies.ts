/// How a reply from the service, or a failure, changes a draft. Pure: each rule takes the
/// record as stored now (local edits handed in during the request included) and the operation
/// as it was sent, and returns the record to store and what follows.

import type { ServerDocument } from "../contract";
import { mergeServerDocument } from "./merge";
import { resentAfterLostWrites } from "./pullRules";
import type { LocalDocument, PendingOp } from "./records";
import type { TransportError } from "./transport";
import { opWordsEqual, recordWordsEqualCopy } from "./words";

function withoutServerMarks(record: LocalDocument): LocalDocument {
  const { pendingBaseRev: _base, serverGoneAt: _gone, ...rest } = record;
  return rest;
}

export interface SavedOutcome {
  outcome: "saved" | "noop";
  rev: number;
  body?: string | undefined;
}

/// A save answered "saved" or "noop". When the writer typed on during the request, the draft
/// stays dirty and its newest words need a follow-up save.
export function applySaveReply(
  record: LocalDocument,
  sent: PendingOp,
  reply: SavedOutcome,
): { doc: LocalDocument; followUp: boolean } {
  const changedInFlight = !opWordsEqual(sent, record);
  const known = record.serverRev ?? -1;
  const doc: LocalDocument = {
    ...withoutServerMarks(record),
    serverRev: reply.rev >= known ? reply.rev : record.serverRev,
    body: reply.body ?? record.body,
    dirty: changedInFlight,
    syncState: changedInFlight ? "pending" : "synced",
    lastError: null,
  };
  return { doc, followUp: changedInFlight };
}

/// Both sides of a conflict, kept on the record until the writer chooses.
export function conflictRecordOf(
  record: LocalDocument,
  server: ServerDocument,
  preserved: boolean,
  conflictVersionId: number | null,
  now: string,
): LocalDocument {
  return {
    ...withoutServerMarks(record),
    id: server.id,
    dirty: true,
    syncState: "conflict",
    lastError: null,
    conflict: {
      server,
      mine: { contentJson: record.contentJson, title: record.title, editedAt: record.editedAt },
      preserved,
      conflictVersionId,
      blocked: null,
      detectedAt: now,
    },
  };
}

/// A save answered 409. The service kept the refused words only if they are still the words
/// the writer has; words typed during the request were never seen by it.
export function applyConflictReply(
  record: LocalDocument,
  sent: PendingOp,
  reply: { server: ServerDocument; conflictVersionId: number | null; preserved: boolean },
  now: string,
): LocalDocument {
  const preserved = reply.preserved && opWordsEqual(sent, record);
  return conflictRecordOf(record, reply.server, preserved, reply.conflictVersionId, now);
}

export type DocumentReplyPlan =
  | { kind: "conflict"; doc: LocalDocument }
  /// `restateArchive`: the service lost the writer's set-aside choice with its lost writes, so
  /// the choice goes out again beside the words.
  | { kind: "adopt"; doc: LocalDocument; followUp: boolean; restateArchive?: boolean };

/// A create, resolve or archive answered with the service's document. `producedRev` is the
/// revision the operation made (null when unknown); a document past it holds someone else's
/// words too. `archiveWaiting`: a newer set-aside choice of the writer is still queued, so the
/// record keeps it rather than the service's older one.
export function applyDocumentReply(
  record: LocalDocument,
  sent: PendingOp,
  copy: ServerDocument,
  outcome: "saved" | "noop",
  producedRev: number | null,
  now: string,
  archiveWaiting = false,
): DocumentReplyPlan {
  let keepLocal: boolean;
  if (sent.type === "archive") keepLocal = record.dirty;
  else if (sent.type === "create" && outcome === "noop" && copy.rev === producedRev) {
    keepLocal = !recordWordsEqualCopy(record, copy);
  } else keepLocal = !opWordsEqual(sent, record);

  let adopt: boolean;
  let keep = false;
  if (producedRev === null || producedRev === copy.rev) {
    adopt = true;
    keep = keepLocal;
  } else if (recordWordsEqualCopy(record, copy)) adopt = true;
  else adopt = !keepLocal;

  if (!adopt) return { kind: "conflict", doc: conflictRecordOf(record, copy, false, null, now) };
  const lost = resentAfterLostWrites(record, copy.rev, record.serverRev);
  if (lost) {
    // The service went back to an older revision (a restore) and answers from there: the words
    // it lost go out again rather than the draft waiting, syncing, for the next pull.
    const doc = { ...lost, conflict: null };
    return { kind: "adopt", doc, followUp: true, restateArchive: setAsideDiffers(doc, copy) };
  }
  const merged = mergeServerDocument(record, copy, record.localId, keep);
  const doc = archiveWaiting ? { ...merged, archivedAt: record.archivedAt } : merged;
  return { kind: "adopt", doc, followUp: keep && sent.type !== "archive" };
}

/// The record's set-aside choice is not the one the service's copy holds.
export function setAsideDiffers(record: LocalDocument, copy: Pick<ServerDocument, "archivedAt">): boolean {
  return (record.archivedAt !== null) !== (copy.archivedAt !== null);
}

/// A failed send: retryable failures wait for the retry timer, others stop the draft in
/// `error` until something re-arms it. A draft in conflict stays in conflict either way.
export function applyFailure(record: LocalDocument, error: TransportError, now: string): LocalDocument {
  const inConflict = record.conflict !== null;
  if (error.retryable) return { ...record, syncState: inConflict ? "conflict" : "pending" };
  return {
    ...record,
    syncState: inConflict ? "conflict" : "error",
    lastError: { kind: error.kind, status: error.status, code: error.code, at: now },
  };
}

const NOT_FOR_GOOD = new Set([401, 404, 409, 410]);

/// The service refused the words themselves (a 4xx that is not about the session, a missing
/// draft or a conflict), so resending the same payload can never succeed; the next edit should
/// replace it with the newer words.
export function refusedForGood(failure: Pick<TransportError, "kind" | "status">): boolean {
  return failure.kind === "http_4xx" && typeof failure.status === "number" && !NOT_FOR_GOOD.has(failure.status);
}

/// A failure after which the request may still have been applied: no answer came, or the
/// answer was not one the service gives before changing anything.
export function mayHaveLanded(failure: Pick<TransportError, "kind">): boolean {
  return failure.kind !== "http_4xx" && failure.kind !== "unauthorized";
}

/// The operation as stored after its send failed: its own last answer, which decides whether
/// the next edit may replace it, and whether the service may hold any send of it.
export function afterFailedSend(sent: PendingOp, landedBefore: boolean, failure: TransportError): PendingOp {
  return { ...sent, refused: refusedForGood(failure), mayHaveLanded: landedBefore || mayHaveLanded(failure) };
}

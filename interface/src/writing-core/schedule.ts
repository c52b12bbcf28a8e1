/// Which operation goes next, which drafts a flush sends, and what recovery does with each
/// queued operation. Pure.

import type { LocalDocument, PendingOp } from "./records";
import { unsentRecord } from "./unsentRecord";

/// The next operation of a draft: in conflict only a resolution may go; a draft the service
/// has not made yet sends its create first, since nothing else can go without the server id;
/// otherwise the oldest.
export function pickNextOp(record: LocalDocument, draftOps: readonly PendingOp[]): PendingOp | null {
  if (record.conflict !== null) {
    const resolve = draftOps.find((op) => op.type === "resolve");
    return resolve ?? null;
  }
  if (record.id === null) {
    const create = draftOps.find((op) => op.type === "create");
    if (create) return create;
  }
  return draftOps[0] ?? null;
}

/// A record as a flush sees it: missing, set aside (unreadable), or the stored record.
export type FlushView = { state: "missing" } | { state: "set_aside" } | { state: "stored"; doc: LocalDocument };

/// The drafts a flush sends, in queue order: those that can make progress now.
export function flushCandidates(ops: readonly PendingOp[], records: ReadonlyMap<string, FlushView>): string[] {
  const out: string[] = [];
  for (const op of ops) {
    if (out.includes(op.localId)) continue;
    const view = records.get(op.localId);
    if (!view || view.state !== "stored") continue;
    const doc = view.doc;
    if (doc.serverGoneAt || doc.syncState === "error") continue;
    const draftOps = ops.filter((o) => o.localId === op.localId);
    if (doc.conflict !== null && !draftOps.some((o) => o.type === "resolve")) continue;
    out.push(op.localId);
  }
  return out;
}

/// What the queue holds for the candidates; unchanged across a pass means no progress.
export function queueFingerprint(ops: readonly PendingOp[], candidates: readonly string[]): string {
  return ops
    .filter((op) => candidates.includes(op.localId))
    .map((op) => op.opId)
    .sort()
    .join(",");
}

export type ReplayStep =
  | { action: "delete" }
  | { action: "rebuild_and_keep"; doc: LocalDocument }
  | { action: "landed"; doc: LocalDocument | null }
  | { action: "keep"; doc: LocalDocument };

/// Recovery's decision for one queued operation and its stored record (null when none).
export function replayStep(op: PendingOp, record: LocalDocument | null): ReplayStep {
  if (record === null) {
    if (op.payload.type !== "create") return { action: "delete" };
    const p = op.payload;
    return {
      action: "rebuild_and_keep",
      doc: unsentRecord({
        localId: op.localId,
        kind: p.kind,
        title: p.title,
        contentJson: p.contentJson,
        editedAt: op.createdAt,
        updatedAt: op.createdAt,
      }),
    };
  }
  if (op.type === "create" && record.id !== null) return { action: "delete" };
  if (
    op.type === "save" &&
    op.attempts > 0 &&
    op.baseRev !== null &&
    record.id !== null &&
    record.conflict === null &&
    (record.pendingBaseRev ?? null) === null &&
    record.serverRev !== null &&
    record.serverRev > op.baseRev
  ) {
    const doc =
      record.syncState === "syncing" ? { ...record, syncState: record.dirty ? ("pending" as const) : ("synced" as const) } : null;
    return { action: "landed", doc };
  }
  return {
    action: "keep",
    doc: {
      ...record,
      dirty: op.type === "archive" ? record.dirty : true,
      syncState: record.conflict !== null ? "conflict" : "pending",
    },
  };
}

/// Drafts in `error` that going online makes `pending` again: not those gone from the service,
/// and not a create the service called malformed (only an edit can change that create).
export function rearmOnOnline(ops: readonly PendingOp[], records: ReadonlyMap<string, LocalDocument>): LocalDocument[] {
  const withCreate = new Set(ops.filter((op) => op.type === "create").map((op) => op.localId));
  const out: LocalDocument[] = [];
  for (const op of ops) {
    const doc = records.get(op.localId);
    if (!doc || doc.syncState !== "error" || doc.serverGoneAt) continue;
    if (doc.lastError?.code === "invalid_request" && withCreate.has(doc.localId)) continue;
    if (out.some((d) => d.localId === doc.localId)) continue;
    out.push({ ...doc, syncState: "pending" });
  }
  return out;
}

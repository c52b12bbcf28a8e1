/// Which drafts the library shows, and how their state reads. Pure; shared by the engine and
/// the library screens.

import type { DisplaySyncState, LocalDocument, PendingOp } from "./records";

/// The draft has words or a decision the service has not confirmed.
export function hasUnsentWork(doc: LocalDocument): boolean {
  return doc.dirty || doc.conflict !== null || doc.syncState !== "synced";
}

export function displaySyncState(doc: LocalDocument): DisplaySyncState {
  return doc.serverGoneAt ? "gone_on_server" : doc.syncState;
}

export interface ListingContext {
  open: boolean;
  includeDeleted: boolean;
  keptTargetPresent: boolean;
}

/// A trashed draft with unsent work stays in view, and a draft gone from the service stays only
/// while someone holds it open or it still has words to keep.
export function isListedDocument(doc: LocalDocument, ctx: ListingContext): boolean {
  if (doc.keptAs && ctx.keptTargetPresent && !ctx.open) return false;
  if (!doc.serverGoneAt) {
    return (
      ctx.includeDeleted || !doc.deletedAt || doc.dirty || doc.conflict !== null || doc.syncState === "error"
    );
  }
  return ctx.open || hasUnsentWork(doc);
}

/// The draft is one the service no longer has.
export function isGoneOnServer(doc: LocalDocument): boolean {
  return displaySyncState(doc) === "gone_on_server";
}

/// Operations still waiting to go out: those of gone drafts never will, so they do not count;
/// operations of drafts not among `records` do.
export function countWaitingToSend(ops: readonly PendingOp[], records: readonly LocalDocument[]): number {
  const gone = new Set(records.filter(isGoneOnServer).map((doc) => doc.localId));
  return ops.filter((op) => !gone.has(op.localId)).length;
}

/// How a draft's words enter the queue: at most one create or save of a draft waits unsent, and
/// a later change rewrites it in place. Pure.

import type { LocalDocument, OpPayload, PendingOp } from "./records";

/// The fields of an operation that a rewrite keeps.
export interface FixedOpFields {
  opId: string;
  localId: string;
  baseRev: number | null;
  createdAt: string;
  attempts: number;
  seq: number;
}

/// A create until the draft has a server id, a save after.
export function writeOpFor(record: LocalDocument, fixed: FixedOpFields): PendingOp {
  const payload: OpPayload =
    record.id === null
      ? { type: "create", kind: record.kind, title: record.title, contentJson: record.contentJson }
      : { type: "save", contentJson: record.contentJson, title: record.title };
  return { ...fixed, type: payload.type, payload };
}

export type EnqueuePlan =
  /// The never-sent operation, or one the service refused for good, rewritten in place with
  /// the newest words. `freshOpId`: the loop gives it a new op id (an op id names one payload;
  /// a create keeps its client id, which is what makes the service recognise it).
  | { kind: "rewrite"; op: PendingOp; freshOpId: boolean }
  /// A sent operation awaits its reply; the words go out in the follow-up after it.
  | { kind: "wait" }
  /// A new operation is needed; the loop supplies its id, sequence number and time.
  | { kind: "add"; type: "create" | "save"; baseRev: number | null };

/// Decides how `record`'s words join the queue given the draft's operations in `seq` order.
/// `sentOpId` names an operation just answered, which no longer counts. An operation refused
/// for good is replaced where it stands, so nothing queued behind it (an archive that needs the
/// create's server id) can overtake it.
export function planEnqueue(record: LocalDocument, draftOps: readonly PendingOp[], sentOpId?: string): EnqueuePlan {
  const writes = draftOps.filter(
    (op) => (op.type === "create" || op.type === "save") && op.opId !== sentOpId,
  );
  const open = writes.find((op) => op.attempts === 0 || op.refused === true);
  if (open) {
    const refused = open.refused === true;
    const { opId, localId, baseRev, createdAt, seq } = open;
    const op = writeOpFor(record, { opId, localId, baseRev, createdAt, attempts: refused ? 0 : open.attempts, seq });
    // A create sent before may be on the service already; its client id keeps saying so.
    if (open.mayHaveLanded && op.type === "create") op.mayHaveLanded = true;
    return { kind: "rewrite", op, freshOpId: refused && op.type !== "create" };
  }
  if (writes.length > 0) return { kind: "wait" };
  return { kind: "add", type: record.id === null ? "create" : "save", baseRev: record.pendingBaseRev ?? null };
}

/// The base revision an edit's words were really typed on, when it is older than the service
/// words last adopted into the draft; otherwise null. Such words must go out against the
/// revision they were typed on, so the service sees the conflict instead of silently
/// overwriting the newer words.
export function typedBaseRev(
  record: LocalDocument,
  draftOps: readonly PendingOp[],
  typedOnRev?: unknown,
): number | null {
  if (typedOnRev === undefined) return null;
  const adopted = record.adoptedRev;
  if (adopted === null || adopted === undefined) return null;
  if (record.dirty || record.conflict !== null || record.id === null) return null;
  const typed = typeof typedOnRev === "number" && Number.isInteger(typedOnRev) && typedOnRev >= 0 ? typedOnRev : 0;
  if (typed >= adopted) return null;
  if (draftOps.some((op) => op.type === "create" || op.type === "save")) return null;
  return typed;
}

/// The next value of the operation counter from its stored text (absent or unreadable is 0).
export function nextSeqValue(stored: string | null): number {
  const parsed = stored !== null && /^\d+$/.test(stored.trim()) ? Number.parseInt(stored, 10) : 0;
  return parsed + 1;
}

/// The rules the provider applies to the engine's records: whether a draft is gone from the
/// service, how many queued operations still wait to go out, and the wait for a draft's
/// server id.

import { displaySyncState } from "../listing";
import type { LocalDocument, PendingOp } from "../records";
import type { EngineEvent } from "../engine";

export function isGoneOnServer(doc: LocalDocument): boolean {
  return displaySyncState(doc) === "gone_on_server";
}

/// Operations of gone drafts are never sent, so they do not count; operations of drafts not in
/// `documents` do.
export function countWaitingToSend(ops: readonly PendingOp[], documents: readonly LocalDocument[]): number {
  const gone = new Set(documents.filter(isGoneOnServer).map((doc) => doc.localId));
  return ops.filter((op) => !gone.has(op.localId)).length;
}

export interface CreationWatch {
  subscribe(listener: (event: EngineEvent) => void): () => void;
  getDocument(localId: string): Promise<LocalDocument | null>;
}

/// The draft's server id once it has one; null when it is removed first, when it does not
/// exist, or when `signal` aborts. Never fails.
export function whenCreated(engine: CreationWatch, localId: string, signal: AbortSignal): Promise<number | null> {
  if (signal.aborted) return Promise.resolve(null);
  return new Promise((resolve) => {
    let settled = false;
    const settle = (id: number | null) => {
      if (settled) return;
      settled = true;
      unsubscribe();
      signal.removeEventListener("abort", onAbort);
      resolve(id);
    };
    const onAbort = () => settle(null);
    const unsubscribe = engine.subscribe((event) => {
      if (event.type === "document" && event.doc.localId === localId && event.doc.id !== null) settle(event.doc.id);
      else if (event.type === "removed" && event.localId === localId) settle(null);
    });
    signal.addEventListener("abort", onAbort);
    engine.getDocument(localId).then(
      (doc) => {
        if (doc === null) settle(null);
        else if (doc.id !== null) settle(doc.id);
      },
      () => {
        // A read that fails says nothing about the create; the events still settle the wait.
      },
    );
  });
}

/// Waiting for a draft's server id, for flows (filing a kept copy, sharing) that need the
/// service to know the draft first.

import type { EngineEvent } from "./engineApi";
import type { LocalDocument } from "./records";

/// The slice of the engine the wait reads.
export interface CreationSource {
  subscribe(listener: (event: EngineEvent) => void): () => void;
  getDocument(localId: string): Promise<LocalDocument | null>;
}

/// The draft's server id once it has one; null when the draft does not exist, is removed
/// first, or `signal` aborts. Never fails; settles once and then stops listening.
export function whenCreated(engine: CreationSource, localId: string, signal: AbortSignal): Promise<number | null> {
  if (signal.aborted) return Promise.resolve(null);
  return new Promise((resolve) => {
    let done = false;
    const finish = (id: number | null) => {
      if (done) return;
      done = true;
      unsubscribe();
      signal.removeEventListener("abort", onAbort);
      resolve(id);
    };
    const onAbort = () => finish(null);
    const unsubscribe = engine.subscribe((event) => {
      if (event.type === "document" && event.doc.localId === localId && event.doc.id !== null) finish(event.doc.id);
      else if (event.type === "removed" && event.localId === localId) finish(null);
    });
    signal.addEventListener("abort", onAbort);
    engine.getDocument(localId).then(
      (doc) => {
        if (doc === null) finish(null);
        else if (doc.id !== null) finish(doc.id);
      },
      () => {
        // A failed read says nothing about the create; the events still end the wait.
      },
    );
  });
}

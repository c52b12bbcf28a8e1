/// Keep-as-new: the words of a draft the service no longer has move to a new draft that is
/// created afresh. The source is journaled first (`keptAs` names the copy), so a keep cut short
/// by a storage failure, a closed window or a crash finishes at the next start or when the last
/// view of the source lets it go:
///
///   not started ──► journaled (keptAs) ──► copy stored and queued ──► source removed
///                        │
///                        └─ copy's words differ: journal dropped, both drafts stay
///
/// What the copy is and when the keep is abandoned are decided in pullRules.ts.

import type { EngineCore } from "./engineCore";
import type { KeepResult } from "./engineApi";
import { copyDiverged, copyNeedsCreate, keptCopyOf } from "./pullRules";
import type { LocalDocument } from "./records";

export interface Keeping {
  /// Finishes (or abandons) the keep of `record`; runs inside a task. Null when abandoned.
  finishKeep(record: LocalDocument): Promise<LocalDocument | null>;
  keepAsNew(localId: string): Promise<KeepResult | null>;
  /// Finishes a journaled keep once no view holds the source any more.
  completeOnRelease(localId: string): void;
}

export function createKeeping(core: EngineCore): Keeping {
  const { storage, state, run, emit, storeDocument, announceQueue, opsOf, enqueueWrite } = core;
  const { clearTimer, scheduleAutosave, postCommit, nowIso } = core;
  const { keepTargets, autosaveTimers, retryTimers } = state;

  async function abandon(source: LocalDocument, copy: LocalDocument): Promise<null> {
    keepTargets.delete(copy.localId);
    const { keptAs: _journal, ...unjournaled } = source;
    await storeDocument(unjournaled);
    if (copyNeedsCreate(copy, await opsOf(copy.localId))) {
      const pending = await storeDocument({ ...copy, dirty: true, syncState: "pending", lastError: null });
      await enqueueWrite(pending, 1);
      scheduleAutosave(copy.localId);
    }
    return null;
  }

  async function finishKeep(record: LocalDocument): Promise<LocalDocument | null> {
    const target = record.keptAs ?? core.newId();
    const source = record.keptAs ? record : await storeDocument({ ...record, keptAs: target });
    const existing = await storage.getDocument(target);
    if (existing && copyDiverged(source, existing)) return abandon(source, existing);
    const copy = existing ?? (await storeDocument(keptCopyOf(source, target, nowIso())));
    keepTargets.add(target);
    emit({ type: "document", doc: structuredClone(source) });
    if (existing) emit({ type: "document", doc: structuredClone(existing) });
    if (copy.id === null) {
      await enqueueWrite(copy);
      const copyOps = await opsOf(target);
      if (copy.archivedAt && !copyOps.some((op) => op.type === "archive")) await core.queueArchive(target, true);
    }
    for (const op of await opsOf(source.localId)) await storage.deletePendingOp(op.opId);
    await core.removeDocument(source.localId);
    keepTargets.delete(target);
    await postCommit("keep_timers", () => {
      clearTimer(autosaveTimers, source.localId);
      clearTimer(retryTimers, source.localId);
    });
    await postCommit("keep_queue_depth", announceQueue);
    return (await storage.getDocument(target)) ?? copy;
  }

  function announceKept(from: string, to: string): Promise<void> {
    emit({ type: "kept", from, to });
    emit({ type: "removed", localId: from });
    return postCommit("keep_schedule", () => scheduleAutosave(to));
  }

  async function keepAsNew(localId: string): Promise<KeepResult | null> {
    const result = await run(async (): Promise<KeepResult | null> => {
      const doc = await storage.getDocument(localId);
      if (!doc) return null;
      if (!doc.serverGoneAt && !doc.keptAs) {
        throw new Error(`writing-core: keepAsNew is for a document the server no longer has (${localId})`);
      }
      const filing = { projectId: doc.projectId, formSlug: doc.formSlug };
      let copy = await finishKeep(doc);
      if (!copy) {
        // The old copy now holds the writer's own words; the keep starts over with a fresh one.
        const again = await storage.getDocument(localId);
        copy = again ? await finishKeep(again) : null;
      }
      if (!copy) throw new Error(`writing-core: keepAsNew could not finish (${localId})`);
      return { localId: copy.localId, filing };
    }, "undo");
    if (result) await announceKept(localId, result.localId);
    return result;
  }

  function completeOnRelease(localId: string): void {
    void run(async () => {
      if (state.disposed) return null;
      const doc = await storage.getDocument(localId);
      if (!doc) return null;
      if (!doc.keptAs || core.isOpen(localId)) {
        emit({ type: "document", doc: structuredClone(doc) });
        return null;
      }
      return finishKeep(doc);
    }).then(
      (copy) => (copy ? announceKept(localId, copy.localId) : undefined),
      async () => {
        try {
          const doc = await storage.getDocument(localId);
          if (doc) emit({ type: "document", doc });
        } catch {
          // The views keep what they last heard; the journal finishes the keep at the next start.
        }
      },
    );
  }

  return { finishKeep, keepAsNew, completeOnRelease };
}

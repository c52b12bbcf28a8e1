/// Recovery at start: the queue as the last run left it is replayed against the records, and
/// words that were stored but never queued are queued again.

import type { EngineCore } from "./engineCore";
import type { Keeping } from "./keeping";
import type { RecoverReport } from "./engineApi";
import { replayStep } from "./schedule";

export function createRecovery(core: EngineCore, keeping: Keeping): { recover(): Promise<RecoverReport> } {
  const { storage, run, emit, record, storeDocument, announceQueue, enqueueWrite, readQueuedRecord } = core;

  async function recover(): Promise<RecoverReport> {
    const kept: { from: string; to: string }[] = [];
    const recovering = run(async () => {
      // A keep cut short last time finishes first, so its source's queue is not replayed.
      for (const doc of await storage.listDocuments()) {
        if (!doc.keptAs) continue;
        const copy = await keeping.finishKeep(doc);
        if (copy) kept.push({ from: doc.localId, to: copy.localId });
      }
      let replayed = 0;
      let reminted = 0;
      const setAside = new Set<string>();
      for (const op of await storage.listPendingOps()) {
        const view = await readQueuedRecord(op.localId);
        if (view.state === "set_aside") {
          // The record cannot be read, so nothing can be decided about its operations; they
          // stay exactly as stored and the draft is reported instead of failing every draft.
          setAside.add(op.localId);
          continue;
        }
        const step = replayStep(op, view.state === "stored" ? view.doc : null);
        switch (step.action) {
          case "delete":
            await storage.deletePendingOp(op.opId);
            break;
          case "landed":
            if (step.doc) await storeDocument(step.doc);
            await storage.deletePendingOp(op.opId);
            break;
          case "rebuild_and_keep":
          case "keep":
            await storeDocument(step.doc);
            replayed += 1;
            break;
        }
      }
      const ops = await storage.listPendingOps();
      for (const doc of await storage.listDocuments()) {
        if (!doc.dirty || doc.conflict !== null) continue;
        if (ops.some((op) => op.localId === doc.localId && (op.type === "create" || op.type === "save"))) continue;
        const pending = await storeDocument({ ...doc, syncState: "pending", lastError: null });
        await enqueueWrite(pending, doc.id === null ? 1 : 0);
        reminted += 1;
      }
      await announceQueue();
      return { replayed, reminted, setAside: [...setAside] };
    });
    const announceKeeps = () => {
      for (const pair of kept) {
        emit({ type: "kept", ...pair });
        emit({ type: "removed", localId: pair.from });
      }
    };
    const report = await recovering.finally(announceKeeps);
    record({ event: "sync_recovered", replayed: report.replayed });
    return report;
  }

  return { recover };
}

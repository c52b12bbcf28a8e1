/// Recovery at start: the queue as the last run left it is replayed against the records, and
/// words that were stored but never queued, or whose queued payload the service refused for
/// good, are queued again. A record recovery cannot finish (a keep whose copy is unreadable, an
/// id the service would refuse) is skipped and reported, so one bad record never takes writing
/// away from the rest of the library.

import type { EngineCore } from "./engineCore";
import type { Keeping } from "./keeping";
import type { RecoverReport } from "./engineApi";
import { StorageCorruptError, UnsupportedDocumentError } from "./errors";
import type { PendingOp } from "./records";
import { replayStep } from "./schedule";

/// A failure that belongs to one record; anything else (a retired or failing library) fails
/// the whole recovery.
function isRecordFailure(failure: unknown): boolean {
  return failure instanceof StorageCorruptError || failure instanceof UnsupportedDocumentError;
}

/// The draft's words wait for nothing that can still send them.
function needsRemint(localId: string, ops: readonly PendingOp[]): boolean {
  const writes = ops.filter((op) => op.localId === localId && (op.type === "create" || op.type === "save"));
  return writes.length === 0 || writes.some((op) => op.refused === true);
}

export function createRecovery(core: EngineCore, keeping: Keeping): { recover(): Promise<RecoverReport> } {
  const { storage, run, emit, record, storeDocument, announceQueue, enqueueWrite, readQueuedRecord } = core;

  async function recover(): Promise<RecoverReport> {
    const kept: { from: string; to: string }[] = [];
    const recovering = run(async () => {
      const skipped = new Set<string>();
      const forRecord = async (localId: string, step: () => Promise<void>): Promise<void> => {
        if (skipped.has(localId)) return;
        try {
          await step();
        } catch (failure) {
          if (!isRecordFailure(failure)) throw failure;
          skipped.add(localId);
        }
      };
      // A keep cut short last time finishes first, so its source's queue is not replayed.
      for (const doc of await storage.listDocuments()) {
        if (!doc.keptAs) continue;
        await forRecord(doc.localId, async () => {
          const copy = await keeping.finishKeep(doc);
          if (copy) kept.push({ from: doc.localId, to: copy.localId });
        });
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
        await forRecord(op.localId, async () => {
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
        });
      }
      const ops = await storage.listPendingOps();
      for (const doc of await storage.listDocuments()) {
        if (!doc.dirty || doc.conflict !== null || !needsRemint(doc.localId, ops)) continue;
        await forRecord(doc.localId, async () => {
          const pending = await storeDocument({ ...doc, syncState: "pending", lastError: null });
          await enqueueWrite(pending, doc.id === null ? 1 : 0);
          reminted += 1;
        });
      }
      await announceQueue();
      await core.indexGone();
      return { replayed, reminted, setAside: [...setAside], skipped: [...skipped] };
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

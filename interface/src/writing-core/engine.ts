/// The library engine: the one object through which drafts change.
///
/// Every read-modify-write of the library runs as a task on one chain (engineCore.ts); requests
/// to the service happen between tasks, in the sending loop (sending.ts, whose header draws a
/// draft's states). This file puts the parts together and adds the views' reads.

import { createEngineCore } from "./engineCore";
import type { Engine, EngineOptions } from "./engineApi";
import { isListedDocument } from "./listing";
import { createKeeping } from "./keeping";
import { createLocalWrites } from "./localWrites";
import { createPulling } from "./pulling";
import type { LocalDocument } from "./records";
import { createRecovery } from "./recovery";
import { createSending } from "./sending";

export { AUTOSAVE_DEBOUNCE_MS } from "./engineCore";
export { MAX_FLUSH_PASSES, MAX_OPS_PER_SEND } from "./sending";
export type {
  Engine,
  EngineEvent,
  EngineOptions,
  EngineTelemetryEvent,
  FilingUpdate,
  FlushReport,
  KeepResult,
  RecoverReport,
} from "./engineApi";

/// Builds the engine over one library and one transport. Call `recover` once before sending.
export function createEngine(options: EngineOptions): Engine {
  const core = createEngineCore(options);
  const { storage, state, run, emit, timers } = core;
  const { openCounts, autosaveTimers, retryTimers, listeners } = state;
  const pulling = createPulling(core, { setOnline: (online) => sending.setOnline(online) });
  const sending = createSending(core, pulling);
  core.sendDocument = sending.sendDocument;
  core.resumeSending = () => {
    sending.flush().catch(() => {
      // A flush that cannot read the library leaves the queue to the next trigger.
    });
  };
  const writes = createLocalWrites(core);
  const keeping = createKeeping(core);
  const { recover } = createRecovery(core, keeping);

  function isListed(doc: LocalDocument, listOptions: { includeDeleted?: boolean } = {}): boolean {
    return isListedDocument(doc, {
      open: (openCounts.get(doc.localId) ?? 0) > 0,
      includeDeleted: listOptions.includeDeleted ?? false,
      keptTargetPresent: doc.keptAs ? state.keepTargets.has(doc.keptAs) : false,
    });
  }

  async function listDocuments(listOptions: { includeDeleted?: boolean } = {}): Promise<LocalDocument[]> {
    const all = await storage.listDocuments();
    const present = new Set(all.map((doc) => doc.localId));
    return all.filter((doc) =>
      isListedDocument(doc, {
        open: (openCounts.get(doc.localId) ?? 0) > 0,
        includeDeleted: listOptions.includeDeleted ?? false,
        keptTargetPresent: doc.keptAs ? present.has(doc.keptAs) : false,
      }),
    );
  }

  async function waitingToSend(): Promise<number> {
    return core.waitingAmong(await storage.listPendingOps());
  }

  function registerOpen(localId: string): void {
    const count = openCounts.get(localId) ?? 0;
    openCounts.set(localId, count + 1);
    if (count !== 0) return;
    void run(async () => {
      const doc = await storage.getDocument(localId);
      if (doc) emit({ type: "document", doc });
    }).catch(() => {
      // The re-announcement only refreshes a view; the view already has what it opened.
    });
  }

  function releaseOpen(localId: string): void {
    const count = openCounts.get(localId) ?? 0;
    if (count === 0) return;
    if (count > 1) {
      openCounts.set(localId, count - 1);
      return;
    }
    openCounts.delete(localId);
    keeping.completeOnRelease(localId);
  }

  function dispose(): void {
    state.disposed = true;
    for (const handle of autosaveTimers.values()) timers.clearTimeout(handle);
    for (const handle of retryTimers.values()) timers.clearTimeout(handle);
    autosaveTimers.clear();
    retryTimers.clear();
    if (state.writeAgainTimer !== null) timers.clearTimeout(state.writeAgainTimer);
    state.writeAgainTimer = null;
    listeners.clear();
  }

  return {
    recover,
    setOnline: sending.setOnline,
    isOnline: () => state.online,
    flush: sending.flush,
    resolveConflict: sending.resolveConflict,
    sendDocument: sending.sendDocument,
    ...writes,
    pullAll: pulling.pullAll,
    pull: pulling.pull,
    keepAsNew: keeping.keepAsNew,
    registerOpen,
    releaseOpen,
    isListed,
    getDocument: async (localId) => {
      const doc = await storage.getDocument(localId);
      return doc === null ? null : structuredClone(doc);
    },
    readDocument: (localId) => storage.getDocument(localId),
    listDocuments,
    queueDepth: async () => (await storage.listPendingOps()).length,
    prepareWrites: () => storage.prepareWrites(),
    waitingToSend,
    unwrittenDrafts: () => [...state.unwritten],
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dispose,
  };
}

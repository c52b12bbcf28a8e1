/// The local writes: every change of a draft the writer or the screens make, stored before
/// anything is sent.

import { textToDoc, type DocJson, type DocumentKind } from "../contract";
import type { EngineCore } from "./engineCore";
import type { FilingUpdate } from "./engineApi";
import { StorageCorruptError } from "./errors";
import { typedBaseRev } from "./queue";
import type { LocalDocument } from "./records";
import { isNewer, timeOf } from "./times";
import { clampTitle } from "./words";
import { unsentRecord } from "./unsentRecord";

export interface LocalWrites {
  createDocument(input: { kind: DocumentKind; title: string; contentJson?: DocJson }): Promise<LocalDocument>;
  edit(
    localId: string,
    change: { contentJson?: DocJson; title?: string },
    options?: { typedOnRev?: number | null },
  ): Promise<Readonly<LocalDocument>>;
  archive(localId: string, archived: boolean): Promise<LocalDocument>;
  markDeleted(localId: string, deletedAt: string, filingTime?: string): Promise<LocalDocument>;
  markRestored(localId: string, filingTime?: string): Promise<LocalDocument>;
  adoptFiling(updates: readonly FilingUpdate[]): Promise<{ adopted: number; skipped: number }>;
  forgetDocument(localId: string, options?: { onlyIfSent?: boolean; onlyIfGone?: boolean }): Promise<boolean>;
}

export function createLocalWrites(core: EngineCore): LocalWrites {
  const { storage, state, run, emit, storeDocument, announceQueue, opsOf, requireDocument } = core;
  const { enqueueWrite, scheduleAutosave, nowIso } = core;
  const { sendsInFlight } = state;
  const newId = () => core.newId();

  async function createDocument(input: { kind: DocumentKind; title: string; contentJson?: DocJson }): Promise<LocalDocument> {
    const localId = newId();
    const doc = await run(async () => {
      const at = nowIso();
      const words = input.contentJson ?? textToDoc("");
      const created = unsentRecord({
        localId,
        kind: input.kind,
        title: clampTitle(input.title),
        contentJson: words,
        editedAt: at,
        updatedAt: at,
      });
      await storeDocument(created);
      await enqueueWrite(created);
      return created;
    });
    scheduleAutosave(localId);
    return structuredClone(doc);
  }

  async function edit(
    localId: string,
    change: { contentJson?: DocJson; title?: string },
    editOptions?: { typedOnRev?: number | null },
  ): Promise<Readonly<LocalDocument>> {
    const doc = await run(async () => {
      const current = await requireDocument(localId);
      const at = nowIso();
      const ops = await opsOf(localId);
      const typed =
        editOptions && "typedOnRev" in editOptions ? typedBaseRev(current, ops, editOptions.typedOnRev) : null;
      const inConflict = current.conflict !== null;
      const next: LocalDocument = {
        ...current,
        dirty: true,
        editedAt: at,
        updatedAt: at,
        syncState: inConflict ? "conflict" : "pending",
        lastError: inConflict ? current.lastError : null,
      };
      if (change.contentJson !== undefined) next.contentJson = change.contentJson;
      if (change.title !== undefined) next.title = clampTitle(change.title);
      if (typed !== null) next.pendingBaseRev = typed;
      await storeDocument(next);
      // The stored record itself, frozen, is what the edit gives back: a copy of a long draft's
      // words on every commit cost the writer a task of its own, and no caller changes it.
      const stored = (await storage.getDocument(localId))!;
      if (inConflict) return stored;
      // The queued save holds the stored words themselves, not a copy of them.
      await enqueueWrite(stored);
      await announceQueue();
      return stored;
    });
    if (!doc.conflict) scheduleAutosave(localId);
    return doc;
  }

  async function archive(localId: string, archived: boolean): Promise<LocalDocument> {
    const doc = await run(async () => {
      const current = await requireDocument(localId);
      const at = nowIso();
      const next = await storeDocument({
        ...current,
        archivedAt: archived ? (current.archivedAt ?? at) : null,
        updatedAt: at,
      });
      await core.queueArchive(localId, archived);
      await announceQueue();
      return next;
    }, "undo");
    scheduleAutosave(localId);
    return structuredClone(doc);
  }

  function setTrash(localId: string, deletedAt: string | null, filingTime?: string): Promise<LocalDocument> {
    return run(async () => {
      const current = await requireDocument(localId);
      if (filingTime !== undefined && isNewer(current.filingUpdatedAt, filingTime)) return current;
      const next: LocalDocument = { ...current, deletedAt };
      const filingKnown = timeOf(filingTime) !== null;
      const notOlder = !current.filingUpdatedAt || !isNewer(current.filingUpdatedAt, filingTime);
      if (filingTime !== undefined && filingKnown && notOlder) next.filingUpdatedAt = filingTime;
      return storeDocument(next);
    });
  }

  async function adoptFiling(updates: readonly FilingUpdate[]): Promise<{ adopted: number; skipped: number }> {
    return run(async () => {
      let adopted = 0;
      let skipped = 0;
      for (const update of updates) {
        const current = await storage.findByServerId(update.id);
        if (!current || timeOf(update.updatedAt) === null || isNewer(current.filingUpdatedAt, update.updatedAt)) {
          skipped += 1;
          continue;
        }
        const next: LocalDocument = { ...current, filingUpdatedAt: update.updatedAt };
        if (update.projectId !== undefined) next.projectId = update.projectId;
        if (update.archivedAt !== undefined) next.archivedAt = update.archivedAt;
        if (update.deletedAt !== undefined) next.deletedAt = update.deletedAt;
        const changed =
          next.projectId !== current.projectId ||
          next.archivedAt !== current.archivedAt ||
          (next.deletedAt ?? null) !== (current.deletedAt ?? null) ||
          next.filingUpdatedAt !== current.filingUpdatedAt;
        if (changed) await storeDocument(next);
        adopted += 1;
      }
      return { adopted, skipped };
    });
  }

  async function forgetDocument(localId: string, opts: { onlyIfSent?: boolean; onlyIfGone?: boolean } = {}): Promise<boolean> {
    const forgotten = await run(async () => {
      let doc: LocalDocument | null;
      if (opts.onlyIfSent || opts.onlyIfGone) {
        try {
          doc = await storage.getDocument(localId);
        } catch (failure) {
          if (failure instanceof StorageCorruptError) return false;
          throw failure;
        }
      } else doc = await storage.getDocument(localId);
      if (!doc) return false;
      const ops = await opsOf(localId);
      if (opts.onlyIfSent && (doc.dirty || doc.conflict !== null || doc.syncState !== "synced" || ops.length > 0)) return false;
      if (opts.onlyIfGone && (!doc.serverGoneAt || doc.syncState === "syncing" || sendsInFlight.has(localId))) return false;
      await core.forgetLocal(localId);
      return true;
    }, "undo");
    if (forgotten) {
      emit({ type: "removed", localId });
      const ops = await storage.listPendingOps();
      state.lastDepth = ops.length;
      emit({ type: "queue", depth: ops.length, waiting: await core.waitingAmong(ops) });
    }
    return forgotten;
  }

  return {
    createDocument,
    edit,
    archive,
    markDeleted: (localId, deletedAt, filingTime) => setTrash(localId, deletedAt, filingTime),
    markRestored: (localId, filingTime) => setTrash(localId, null, filingTime),
    adoptFiling,
    forgetDocument,
  };
}

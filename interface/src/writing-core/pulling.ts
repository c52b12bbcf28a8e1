/// Pulls: the service's listing brought into the library, and the drafts the service no longer
/// has found, re-checked, settled, pruned or revived.
///
/// One pull, with the chain held only for reads and stores, never across a request:
///
///   snapshot (task) ──► list ──► reconcile each listed draft ──► purge notices ──► probe the
///   missing ones ──► settle gone drafts ──► report
///        load per draft when needed ─┘          │                    │
///                                        pruned / marked /     load each: present → revive,
///                                             held             404 not_found → mark gone,
///                                                              anything else → stop probing
///
/// A draft's gone life: present ──► marked gone ──► revived | settled | forgotten | kept as new.
/// A service id names a record's draft only while the fields a draft never changes agree; a
/// service that hands another draft over under the id has lost the record's draft (the record
/// is untied and gone). A revision below the one a record has seen means the service lost
/// writes: the record's words go out again rather than showing as saved.
/// Every store re-reads the record in its own task, so words typed or sent while a pull is out
/// are never overwritten. The decisions live in pullRules.ts.

import { jsonEqual, type DocumentSummary, type PurgedEntry, type ServerDocument } from "../contract";
import type { EngineCore } from "./engineCore";
import { isListedDocument } from "./listing";
import { mergeServerDocument } from "./merge";
import {
  filingFromSummary,
  hasLocalWork,
  hasUnacknowledgedCreate,
  needsSettling,
  orderProbes,
  probeFailure,
  probeNote,
  purgeStep,
  reconcilePlan,
  resentAfterLostWrites,
  sameDraft,
  ungoneForm,
  untied,
  type ProbeAnswer,
  type ProbeCandidate,
} from "./pullRules";
import { UnsupportedDocumentError } from "./errors";
import { setAsideDiffers } from "./replies";
import type { LocalDocument } from "./records";
import { asTransportError, type TransportError } from "./transport";

const LOAD_ENDPOINT = "/api/v1/desk/drafts/{id}/";

export interface Pulling {
  pullAll(): Promise<void>;
  pull(id: number): Promise<LocalDocument | null>;
  /// A save answered 404 `not_found`: asks the service once whether the draft is really gone.
  confirmGone(localId: string, id: number): Promise<void>;
  /// A create answered 410 `gone_forever`: the service will never take this draft.
  markGoneNow(localId: string): Promise<void>;
  /// Reports a draft a send's answer marked gone.
  reportMarked(localId: string): Promise<void>;
}

/// How the pulling loop reaches the rest of the engine.
export interface PullingPorts {
  setOnline(online: boolean): void;
}

/// Loads of drafts to import that a listing pass keeps under way at once. In the window each
/// load is several hops between the page and the host, and its time is mostly waiting for
/// whichever side is busy, so a first pull needs this many side by side to keep the line full.
export const IMPORT_LOADS_IN_FLIGHT = 16;

/// Drafts of a listing reconciled between two turns of the page: a draft the pull leaves as it
/// is costs no wait at all, so a long listing would otherwise hold the page for its whole pass.
export const PULL_SLICE_DRAFTS = 64;

/// The smallest batch of a listing pull's imports stored in one write.
export const IMPORT_BATCH_MIN = 16;

interface ImportBatch {
  /// Holds a copy to be stored; fails when a store of this batch has failed.
  add(copy: ServerDocument): void;
  /// Waits for the store under way, then stores what waits; the listing pass ends with it.
  flush(): Promise<void>;
  /// Drops what waits and waits for the store under way, whatever its outcome: a failed pass
  /// ends after it.
  abandon(): Promise<void>;
}

/// A load of one draft failed during a pull; other drafts are still reconciled.
const SKIPPED = Symbol("skipped load");
type Loaded = ServerDocument | typeof SKIPPED;

export function createPulling(core: EngineCore, ports: PullingPorts): Pulling {
  const { storage, transport, state, run, emit, record, storeDocument, announceQueue, opsOf } = core;
  const { clearTimer, scheduleAutosave, postCommit, enqueueWrite, now, nowIso } = core;
  const { probeStamps, sendsInFlight, autosaveTimers, retryTimers, reportedLoadFailures, reportedStoreFailures } = state;

  function pullFailure(failure: unknown): TransportError {
    const error = asTransportError(failure);
    record({ event: "sync_pull_failed", errorKind: error.kind });
    if (error.kind === "unauthorized") ports.setOnline(false);
    return error;
  }

  /// Loads one draft for a listing pull. A draft the service cannot hand over right now must
  /// not cost the writer every other draft, so its failure is reported once and skipped; only a
  /// lost session ends the pull.
  async function loadForListing(id: number): Promise<Loaded> {
    try {
      const { document } = await transport.load(id);
      reportedLoadFailures.delete(id);
      return document;
    } catch (failure) {
      const error = asTransportError(failure);
      if (error.kind === "unauthorized") throw error;
      if (!reportedLoadFailures.has(id)) {
        reportedLoadFailures.add(id);
        record({ event: "api_failure", endpoint: LOAD_ENDPOINT, status: error.status ?? 0, errorKind: error.kind });
      }
      return SKIPPED;
    }
  }

  /// Stores a draft a pull brought. One the library refuses (words past what it can store) must
  /// not cost the writer every other draft: it is reported once and left as it was.
  async function storeOrSkip(id: number, doc: LocalDocument, unchanged: LocalDocument | null): Promise<LocalDocument | null> {
    try {
      const stored = await storeDocument(doc);
      reportedStoreFailures.delete(id);
      return stored;
    } catch (failure) {
      if (!(failure instanceof UnsupportedDocumentError)) throw failure;
      if (!reportedStoreFailures.has(id)) {
        reportedStoreFailures.add(id);
        record({ event: "app_error", name: "pull_draft_unstorable", fatal: false });
      }
      return unchanged;
    }
  }

  /// Stores service drafts the library does not hold yet, in one task; a draft that a reply or
  /// another pull brought in meanwhile stays as it is. Gives each draft's record, or null for
  /// one not stored. `listed` copies came from a listing: while a create sent since the
  /// listing began is unanswered, any of them may be that create's own draft, so none is stored.
  function importCopies(
    copies: readonly ServerDocument[],
    listed: boolean,
    newlyMarked: Set<string>,
  ): Promise<(LocalDocument | null)[]> {
    return run(async () => {
      if (listed && hasUnacknowledgedCreate(await storage.listPendingOps(), await storage.listDocuments())) {
        return copies.map(() => null);
      }
      const records: (LocalDocument | null)[] = [];
      for (const copy of copies) {
        const known = await tiedTo(copy.id, copy, newlyMarked);
        records.push(known ?? (await storeOrSkip(copy.id, mergeServerDocument(null, copy, core.newId(), false), null)));
      }
      return records;
    });
  }

  /// A listing pull's imports, held back to be stored together. A batch is stored once it holds
  /// as many drafts as the library held at its last store (and at least IMPORT_BATCH_MIN), so
  /// the file at least doubles with every import write and a first pull writes about twice
  /// the final file's bytes in all, not once per draft. The pass goes on loading while a batch
  /// is stored: a store of a large library waits on the disk for a while, and the service's
  /// round trips need not wait with it. Stores follow one another, so drafts are stored in
  /// listing order. A pull that fails drops the drafts it loaded but had not stored; the next
  /// pull loads them again.
  function importBatch(held: number, newlyMarked: Set<string>): ImportBatch {
    let waiting: ServerDocument[] = [];
    let stored = held;
    let storing: Promise<void> | null = null;
    let failure: { error: unknown } | null = null;
    const due = () => waiting.length >= Math.max(IMPORT_BATCH_MIN, stored);

    async function storeWaiting(): Promise<void> {
      const copies = waiting;
      waiting = [];
      await importCopies(copies, true, newlyMarked);
      stored += copies.length;
    }
    function startStore(): void {
      storing = storeWaiting().then(
        () => {
          storing = null;
          if (due()) startStore();
        },
        (error: unknown) => {
          storing = null;
          failure = { error };
        },
      );
    }
    async function settled(): Promise<void> {
      while (storing !== null) await storing;
    }
    async function abandon(): Promise<void> {
      waiting = [];
      await settled();
    }
    function rethrow(): void {
      if (failure !== null) throw failure.error;
    }
    return {
      add: (copy) => {
        rethrow();
        waiting.push(copy);
        if (storing === null && due()) startStore();
      },
      flush: async () => {
        await settled();
        rethrow();
        if (waiting.length > 0) await storeWaiting();
      },
      abandon,
    };
  }

  /// Loads for a listing pass, with the listed drafts the library does not hold (`ahead`, in
  /// listing order) loaded a few at a time before the pass reaches them, so a first pull waits
  /// for the service's round trips side by side, not one after another. Stores still happen in
  /// listing order, in the pass.
  function loadAhead(ahead: readonly number[]): (id: number) => Promise<Loaded> {
    const position = new Map(ahead.map((id, at) => [id, at]));
    const loads = new Map<number, Promise<Loaded>>();
    let next = 0;
    return (id) => {
      const at = position.get(id);
      if (at === undefined) return loadForListing(id);
      for (; next < ahead.length && next <= at + IMPORT_LOADS_IN_FLIGHT - 1; next += 1) {
        const loading = loadForListing(ahead[next]!);
        // Only a lost session fails a load; the pass meets that failure when it reaches the draft,
        // and a pass that ended before then has already failed for the same reason.
        loading.catch(() => undefined);
        loads.set(ahead[next]!, loading);
      }
      const loading = loads.get(id) ?? loadForListing(id);
      loads.delete(id);
      return loading;
    };
  }

  async function reviveFromListing(localId: string): Promise<LocalDocument | null> {
    const { doc, sendDue } = await run(async () => {
      const current = await storage.getDocument(localId);
      if (!current || !current.serverGoneAt) return { doc: current, sendDue: false };
      const ops = await opsOf(localId);
      return { doc: await storeDocument(ungoneForm(current, ops)), sendDue: ops.length > 0 };
    });
    if (sendDue) scheduleAutosave(localId);
    return doc;
  }

  /// Unties, in the running task, the record tied to `id` when the service's draft under that id
  /// is another one; the record is then gone and newly marked. Returns the record still tied.
  async function tiedTo(id: number, copy: ServerDocument | DocumentSummary, newlyMarked: Set<string>): Promise<LocalDocument | null> {
    const known = await storage.findByServerId(id);
    if (!known || sameDraft(known, copy)) return known;
    await storeDocument(untied(known, nowIso()));
    if (!known.serverGoneAt) newlyMarked.add(known.localId);
    return null;
  }

  /// Brings in a service draft the library does not hold: into the pull's batch when there is
  /// one, else stored at once.
  async function importUnknownCopy(
    copy: ServerDocument,
    listed: boolean,
    imports: ImportBatch | undefined,
    newlyMarked: Set<string>,
  ): Promise<LocalDocument | null> {
    if (imports) {
      imports.add(copy);
      return null;
    }
    const [stored] = await importCopies([copy], listed, newlyMarked);
    return stored ?? null;
  }

  async function reconcile(
    id: number,
    summary: DocumentSummary | null,
    importUnknown: boolean,
    force: boolean,
    load: (id: number) => Promise<Loaded>,
    newlyMarked: Set<string>,
    imports?: ImportBatch,
  ): Promise<LocalDocument | null> {
    let doc = await storage.findByServerId(id);
    if (doc && summary && !sameDraft(doc, summary)) doc = await run(() => tiedTo(id, summary, newlyMarked));
    if (doc && summary && doc.serverGoneAt) doc = await reviveFromListing(doc.localId);
    if (!doc) {
      if (!importUnknown) return null;
      const copy = await load(id);
      if (copy === SKIPPED) return null;
      return importUnknownCopy(copy, summary !== null, imports, newlyMarked);
    }
    const plan = reconcilePlan(doc, await opsOf(doc.localId), summary, force);
    const localId = doc.localId;
    if (plan === "load") {
      const revWhenAsked = doc.serverRev;
      const copy = await load(id);
      if (copy === SKIPPED) return doc;
      const { result, sendDue } = await run(async () => {
        const current = await tiedTo(id, copy, newlyMarked);
        if (!current) return { result: "another draft" as const, sendDue: false };
        if (current.localId !== localId || hasLocalWork(current, await opsOf(localId))) return { result: current, sendDue: false };
        const resent = resentAfterLostWrites(current, copy.rev, revWhenAsked);
        if (!resent) {
          const merged = mergeServerDocument(current, copy, localId, false);
          // An answer older than what the record holds by now changes nothing.
          if (merged === current) return { result: current, sendDue: false };
          return { result: await storeOrSkip(id, merged, current), sendDue: false };
        }
        await storeDocument(resent);
        await enqueueWrite(resent);
        // The writer's set-aside choice was lost with the words; it goes out again beside them.
        if (setAsideDiffers(resent, copy)) await core.queueArchive(localId, resent.archivedAt !== null);
        return { result: resent, sendDue: true };
      });
      if (sendDue) scheduleAutosave(localId);
      if (result !== "another draft") return result;
      return importUnknown ? importUnknownCopy(copy, summary !== null, imports, newlyMarked) : null;
    }
    if (plan === "filing" && summary) {
      return run(async () => {
        const current = await storage.getDocument(localId);
        if (!current) return null;
        const filed = filingFromSummary(current, await opsOf(localId), summary);
        return filed ? storeDocument(filed) : current;
      });
    }
    return doc;
  }

  async function purge(
    entries: readonly PurgedEntry[],
    mapped: ReadonlyMap<number, string>,
    listed: ReadonlySet<number>,
    newlyMarked: Set<string>,
  ): Promise<number> {
    let pruned = 0;
    const ids = entries.map((e) => e.id).filter((id) => Number.isInteger(id) && id > 0 && !listed.has(id) && mapped.has(id));
    for (const id of ids) {
      if (state.disposed) break;
      const outcome = await run(async () => {
        if (state.disposed) return null;
        let doc: LocalDocument | null;
        try {
          doc = await storage.findByServerId(id);
        } catch {
          // An unreadable record cannot be judged; the next purge notice asks again.
          return null;
        }
        if (!doc) return null;
        const busy = () => core.isOpen(doc.localId) || sendsInFlight.has(doc.localId);
        const step = purgeStep(doc, await opsOf(doc.localId), busy());
        if (step === "prune") {
          await core.forgetLocal(doc.localId);
          if (!busy()) return { kind: "pruned" as const, localId: doc.localId };
          // A view opened it or a send began while it was being forgotten: it stays, known gone.
          await storeDocument({ ...doc, syncState: "synced", lastError: null, serverGoneAt: nowIso() });
          return { kind: doc.serverGoneAt ? ("held" as const) : ("marked" as const), localId: doc.localId };
        }
        if (step === "held") return { kind: "held" as const, localId: doc.localId };
        await storeDocument({ ...doc, serverGoneAt: nowIso() });
        return { kind: "marked" as const, localId: doc.localId };
      });
      if (!outcome) continue;
      if (outcome.kind === "marked") newlyMarked.add(outcome.localId);
      if (outcome.kind === "pruned") {
        pruned += 1;
        emit({ type: "removed", localId: outcome.localId });
        await postCommit("prune_queue_depth", announceQueue);
      }
    }
    return pruned;
  }

  /// Marks a draft gone; null when it is not the draft asked about any more.
  function markGone(id: number | null, localId: string): Promise<"marked" | "refreshed" | null> {
    return run(async () => {
      if (state.disposed) return null;
      const doc = await storage.getDocument(localId);
      if (!doc || doc.id !== id) return null;
      await storeDocument({ ...doc, serverGoneAt: nowIso() });
      return doc.serverGoneAt ? "refreshed" : "marked";
    });
  }

  /// A probe found `copy` under the draft's id. Returns "untied" when it is another draft: the
  /// service reused the id, and the draft the record was tied to is gone.
  async function reviveWithDocument(localId: string, copy: ServerDocument): Promise<"untied" | null> {
    let outcome: "untied" | null = null;
    const sendDue = await run(async () => {
      if (state.disposed) return false;
      const doc = await storage.getDocument(localId);
      if (!doc || doc.id !== copy.id) return false;
      if (!sameDraft(doc, copy)) {
        await storeDocument(untied(doc, nowIso()));
        if (!doc.serverGoneAt) outcome = "untied";
        return false;
      }
      const ops = await opsOf(localId);
      if (hasLocalWork(doc, ops)) {
        if (!doc.serverGoneAt) return false;
        await storeDocument(ungoneForm(doc, ops));
        return ops.length > 0;
      }
      const { serverGoneAt: _gone, ...merged } = mergeServerDocument(doc, copy, localId, false);
      if (doc.serverGoneAt || !jsonEqual(merged, doc)) await storeOrSkip(copy.id, merged, doc);
      return false;
    });
    if (sendDue) scheduleAutosave(localId);
    return outcome;
  }

  async function settleGone(localId: string): Promise<void> {
    const settled = await run(async () => {
      if (state.disposed) return false;
      const doc = await storage.getDocument(localId);
      if (!doc || sendsInFlight.has(localId)) return false;
      const ops = await opsOf(localId);
      if (!needsSettling(doc, ops)) return false;
      for (const op of ops) await storage.deletePendingOp(op.opId);
      await storeDocument({ ...doc, syncState: "synced", lastError: null });
      await announceQueue();
      return true;
    });
    if (settled) {
      clearTimer(autosaveTimers, localId);
      clearTimer(retryTimers, localId);
    }
  }

  async function probe(id: number): Promise<ProbeAnswer> {
    try {
      const { document } = await transport.load(id);
      return { kind: "present", document };
    } catch (failure) {
      const error = asTransportError(failure);
      if (error.kind === "unauthorized") ports.setOnline(false);
      return probeFailure(error);
    }
  }

  async function probeMissing(
    mapped: ReadonlyMap<number, string>,
    listed: ReadonlySet<number>,
    purged: ReadonlySet<number>,
    newlyMarked: Set<string>,
  ): Promise<void> {
    const toSettle = new Set<string>();
    const candidates: ProbeCandidate[] = [];
    const at = now().getTime();
    for (const [id, localId] of mapped) {
      if (listed.has(id)) continue;
      let doc: LocalDocument | null;
      try {
        doc = await storage.getDocument(localId);
      } catch {
        // An unreadable record is left to the writer's recovery; it is not the service's to judge.
        continue;
      }
      if (!doc || doc.id !== id) continue;
      const note = probeNote(doc, id, purged.has(id), at);
      if (note.settle) toSettle.add(localId);
      if (note.kind === "candidate") candidates.push(note.candidate);
    }
    const current = new Set(candidates.map((c) => c.localId));
    for (const localId of [...probeStamps.keys()]) if (!current.has(localId)) probeStamps.delete(localId);

    for (const candidate of orderProbes(candidates, probeStamps)) {
      if (state.disposed || !state.online) break;
      state.probeCounter += 1;
      probeStamps.set(candidate.localId, state.probeCounter);
      const answer = await probe(candidate.id);
      if (answer.kind === "unknown") break;
      probeStamps.delete(candidate.localId);
      if (answer.kind === "gone") {
        const marked = await markGone(candidate.id, candidate.localId);
        if (marked) toSettle.add(candidate.localId);
        if (marked === "marked") newlyMarked.add(candidate.localId);
      } else {
        if ((await reviveWithDocument(candidate.localId, answer.document)) === "untied") newlyMarked.add(candidate.localId);
        toSettle.delete(candidate.localId);
      }
    }
    for (const localId of toSettle) {
      if (state.disposed) break;
      await settleGone(localId);
    }
  }

  async function report(newlyMarked: ReadonlySet<string>, pruned: number): Promise<void> {
    let hidden = 0;
    let markedGone = 0;
    const present = new Set(newlyMarked.size > 0 ? (await storage.listDocuments()).map((d) => d.localId) : []);
    for (const localId of newlyMarked) {
      let doc: LocalDocument | null;
      try {
        doc = await storage.getDocument(localId);
      } catch {
        // The count is a report only; an unreadable record is left out of it.
        continue;
      }
      if (!doc) continue;
      const listed = isListedDocument(doc, {
        open: core.isOpen(localId),
        includeDeleted: false,
        keptTargetPresent: doc.keptAs ? present.has(doc.keptAs) : false,
      });
      if (listed) markedGone += 1;
      else hidden += 1;
    }
    if (hidden !== 0 || markedGone !== 0 || pruned !== 0) record({ event: "sync_gone", hidden, markedGone, pruned });
  }

  async function pullAll(): Promise<void> {
    if (state.disposed || !state.online) return;
    const started = now().getTime();
    const newlyMarked = new Set<string>();
    let pruned = 0;
    let documents = 0;
    let imports: ImportBatch | null = null;
    try {
      const snapshot = await run(async () => {
        const records = await storage.listDocuments();
        const mapped = new Map<number, string>();
        for (const doc of records) if (doc.id !== null) mapped.set(doc.id, doc.localId);
        return { mapped, held: records.length, unacknowledged: hasUnacknowledgedCreate(await storage.listPendingOps(), records) };
      });
      const listing = await transport.list();
      documents = listing.documents.length;
      const listed = new Set(listing.documents.map((s) => s.id));
      imports = importBatch(snapshot.held, newlyMarked);
      const unknown = snapshot.unacknowledged ? [] : listing.documents.map((s) => s.id).filter((id) => !snapshot.mapped.has(id));
      const load = loadAhead(unknown);
      let reconciled = 0;
      for (const summary of listing.documents) {
        await reconcile(summary.id, summary, !snapshot.unacknowledged, false, load, newlyMarked, imports);
        reconciled += 1;
        if (reconciled % PULL_SLICE_DRAFTS === 0) await core.yieldToPage();
      }
      await imports.flush();
      const purgedEntries = listing.purged ?? [];
      pruned = await purge(purgedEntries, snapshot.mapped, listed, newlyMarked);
      const purgedIds = new Set(purgedEntries.map((e) => e.id));
      await probeMissing(snapshot.mapped, listed, purgedIds, newlyMarked);
    } catch (failure) {
      // A batch still being stored ends first, so the failed pull leaves no write behind it.
      await imports?.abandon();
      throw pullFailure(failure);
    }
    record({ event: "sync_pull_ok", documents, latencyMs: Math.max(0, Math.round(now().getTime() - started)) });
    await report(newlyMarked, pruned);
  }

  async function pull(id: number): Promise<LocalDocument | null> {
    if (state.disposed || !state.online) return storage.findByServerId(id);
    const started = now().getTime();
    try {
      const newlyMarked = new Set<string>();
      const doc = await reconcile(id, null, true, true, async (loadId) => (await transport.load(loadId)).document, newlyMarked);
      record({ event: "sync_pull_ok", documents: 1, latencyMs: Math.max(0, Math.round(now().getTime() - started)) });
      await report(newlyMarked, 0);
      return doc;
    } catch (failure) {
      const error = pullFailure(failure);
      if (error.status === 404) return null;
      throw error;
    }
  }

  async function confirmGone(localId: string, id: number): Promise<void> {
    if (state.disposed || !state.online) return;
    const answer = await probe(id);
    if (answer.kind !== "gone") return;
    if ((await markGone(id, localId)) === "marked") await report(new Set([localId]), 0);
  }

  async function markGoneNow(localId: string): Promise<void> {
    if ((await markGone(null, localId)) === "marked") await report(new Set([localId]), 0);
  }

  return { pullAll, pull, confirmGone, markGoneNow, reportMarked: (localId) => report(new Set([localId]), 0) };
}

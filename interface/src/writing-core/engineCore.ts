/// The engine's shared core: its state, the chain every library task runs on, events,
/// telemetry, the queue helpers and the timers. The sending loop, the local writes and
/// recovery are built over one core.

import { hasForbiddenKey } from "../session/telemetryContract";
import type { SyncTransport } from "./transport";
import type { EngineEvent, EngineOptions, EngineTelemetryEvent } from "./engineApi";
import { StorageCorruptError, StorageRetiredError } from "./errors";
import { countWaitingToSend, isGoneOnServer } from "./listing";
import { nextSeqValue, planEnqueue, writeOpFor } from "./queue";
import type { LocalDocument, PendingOp } from "./records";
import { DEFAULT_RETRY_DELAYS_MS, retryDelayMs } from "./retry";
import type { FlushView } from "./schedule";
import { platformScheduler, type Scheduler, type TimerHandle } from "./scheduler";
import type { LibraryStorage } from "./storage";
import { timeOf } from "./times";

export const AUTOSAVE_DEBOUNCE_MS = 800;
const SEQ_META_KEY = "seq";

export interface EngineState {
  readonly listeners: Set<(event: EngineEvent) => void>;
  readonly autosaveTimers: Map<string, TimerHandle>;
  readonly retryTimers: Map<string, TimerHandle>;
  readonly sendsInFlight: Map<string, Promise<void>>;
  readonly openCounts: Map<string, number>;
  /// Copies made by keep-as-new while their source still exists.
  readonly keepTargets: Set<string>;
  /// The stamp of each draft's last unanswered probe; a lower stamp is probed sooner.
  readonly probeStamps: Map<string, number>;
  probeCounter: number;
  /// Server ids whose load failed during a pull and has been reported, until one succeeds.
  readonly reportedLoadFailures: Set<number>;
  /// Server ids a pull could not store (the library refuses their words) and has reported.
  readonly reportedStoreFailures: Set<number>;
  online: boolean;
  disposed: boolean;
  /// The depth last announced; -1 until the first announcement, which always goes out.
  lastDepth: number;
  /// Drafts the service no longer has: read from the whole library once, at recovery, then
  /// kept by every store and removal, so counting what waits to send reads only the queue.
  /// Null until recovery.
  goneIds: Set<string> | null;
  /// Drafts whose stored changes the disk refused: held in memory, written again until it
  /// takes them.
  readonly unwritten: Set<string>;
  writeAgainTimer: TimerHandle | null;
}

/// What a task does when the disk refuses its write. `fail`: its caller hears of the failure and
/// the change waits in memory for the next write (a local write the caller tries again).
/// `hold`: the change stands, as when a send's answer is stored — the service has it, so it
/// must not be taken back or taken for a refusal — and is written again until the disk takes it.
/// `undo`: the change is taken back whole and its caller hears of the failure, for a change the
/// writer asked for and is told failed (a keep-as-new, a delete for ever, a set-aside), which must
/// not take effect with some later write.
export type RefusedWrite = "fail" | "hold" | "undo";

export interface EngineCore {
  readonly storage: LibraryStorage;
  readonly transport: SyncTransport;
  readonly timers: Scheduler;
  readonly state: EngineState;
  /// A turn for the page between slices of a long pass.
  yieldToPage(): Promise<void>;
  now(): Date;
  nowIso(): string;
  newId(): string;
  run<T>(task: () => Promise<T>, refused?: RefusedWrite): Promise<T>;
  emit(event: EngineEvent): void;
  record(fields: Record<string, unknown> & { event: string }): void;
  storeDocument(doc: LocalDocument): Promise<LocalDocument>;
  /// Removes a draft's record from the library, nothing else.
  removeDocument(localId: string): Promise<void>;
  /// Reads which drafts are gone from the service from the whole library; inside a task.
  indexGone(): Promise<void>;
  announceQueue(): Promise<void>;
  /// How many of `ops` wait to send: those of drafts the service still has.
  waitingAmong(ops: readonly PendingOp[]): Promise<number>;
  nextSeq(): Promise<number>;
  opsOf(localId: string): Promise<PendingOp[]>;
  requireDocument(localId: string): Promise<LocalDocument>;
  enqueueWrite(doc: LocalDocument, attempts?: number, sentOpId?: string): Promise<void>;
  /// Queues the draft's set-aside choice: rewrites its unsent archive in place, or adds one.
  queueArchive(localId: string, archived: boolean): Promise<void>;
  /// A queued operation's record: missing, set aside as unreadable, or as stored.
  readQueuedRecord(localId: string): Promise<FlushView>;
  clearTimer(map: Map<string, TimerHandle>, localId: string): void;
  scheduleAutosave(localId: string): void;
  /// Arms the retry of a draft whose send failed at `failedAt` (ms since the epoch): the
  /// ladder's wait counts from the failure, however long storing it took.
  scheduleRetry(localId: string, attempts: number, failedAt: number): void;
  /// Runs a follow-up of a change already stored; its failure is recorded, never raised.
  postCommit(area: string, step: () => unknown): Promise<void>;
  /// Drops a draft from the library with its queue, its journal links and its timers; inside a task.
  forgetLocal(localId: string): Promise<void>;
  isOpen(localId: string): boolean;
  /// The sending loop's entry, which timers start; bound once the loop is built.
  sendDocument(localId: string): Promise<void>;
  /// Starts the sends a refused write held back, once the disk takes writes; bound with the loop.
  resumeSending(): void;
}

/// How long the engine waits before writing again what the disk refused: a disk that filled
/// takes writes again once the writer makes room, and the words should not wait long for it.
export const WRITE_AGAIN_MS = 2_000;

function defaultNewId(): string {
  if (typeof globalThis.crypto?.randomUUID !== "function") {
    throw new Error("crypto.randomUUID unavailable — pass EngineOptions.newId");
  }
  return globalThis.crypto.randomUUID();
}

export function createEngineCore(options: EngineOptions): EngineCore {
  const { storage, transport } = options;
  const now = options.now ?? (() => new Date());
  const newId = options.newId ?? defaultNewId;
  const timers = options.scheduler ?? platformScheduler;
  const retryDelays = options.retryDelaysMs && options.retryDelaysMs.length > 0 ? options.retryDelaysMs : DEFAULT_RETRY_DELAYS_MS;
  const debounceMs = options.autosaveDebounceMs ?? AUTOSAVE_DEBOUNCE_MS;
  const state: EngineState = {
    listeners: new Set(),
    autosaveTimers: new Map(),
    retryTimers: new Map(),
    sendsInFlight: new Map(),
    openCounts: new Map(),
    keepTargets: new Set(),
    probeStamps: new Map(),
    probeCounter: 0,
    reportedLoadFailures: new Set(),
    reportedStoreFailures: new Set(),
    online: true,
    disposed: false,
    lastDepth: -1,
    goneIds: null,
    unwritten: new Set(),
    writeAgainTimer: null,
  };
  const { autosaveTimers, retryTimers, listeners } = state;
  let chain: Promise<unknown> = Promise.resolve();
  /// Events of the running task, held until its write is on disk, so no view shows as stored
  /// what a crash or a refused write could still lose. A task that fails passes on all but its
  /// records. An event from outside the task that arrives meanwhile waits with them.
  let heldEvents: EngineEvent[] | null = null;

  const nowIso = () => now().toISOString();

  /// Runs a task after every task handed in before it has settled; a failure goes to this
  /// caller only and never blocks the chain. A task is one change of the library: whatever it
  /// stores reaches the file in one write, before the task's result is handed back.
  function run<T>(task: () => Promise<T>, refused: RefusedWrite = "fail"): Promise<T> {
    const result = chain.then(async () => {
      const events: EngineEvent[] = [];
      heldEvents = events;
      let worked: { value: T } | null = null;
      let stored = false;
      const undo = refused === "undo";
      const before = undo ? { depth: state.lastDepth, keepTargets: new Set(state.keepTargets) } : null;
      try {
        const value = await storage.transaction(
          async () => {
            const done = await task();
            worked = { value: done };
            return done;
          },
          { undo },
        );
        stored = true;
        return value;
      } catch (failure) {
        if (before) {
          // The storage took the change back; so does the engine, and the views hear nothing of it.
          events.length = 0;
          state.lastDepth = before.depth;
          state.keepTargets.clear();
          for (const localId of before.keepTargets) state.keepTargets.add(localId);
          if (state.goneIds !== null) await indexGone();
          throw failure;
        }
        // The task did its work and only the write was refused: memory holds the change.
        if (worked === null || failure instanceof StorageRetiredError) throw failure;
        holdUnwritten(events);
        if (refused === "fail") throw failure;
        return (worked as { value: T }).value;
      } finally {
        heldEvents = null;
        for (const event of events) if (stored || event.type !== "document") deliver(event);
        if (stored && awaitingWrite() && !storage.hasUnwrittenChanges()) void writtenAtLast();
      }
    });
    chain = result.then(
      () => undefined,
      () => undefined,
    );
    return result;
  }

  function awaitingWrite(): boolean {
    return state.unwritten.size > 0 || state.writeAgainTimer !== null;
  }

  /// A task's write was refused: its drafts are held unwritten (the writer is told) and the
  /// file is written again after a while, until the disk takes it.
  function holdUnwritten(events: readonly EngineEvent[]): void {
    const before = state.unwritten.size;
    for (const event of events) if (event.type === "document") state.unwritten.add(event.doc.localId);
    if (state.unwritten.size !== before) deliver({ type: "unwritten", localIds: [...state.unwritten] });
    if (state.disposed || state.writeAgainTimer !== null) return;
    state.writeAgainTimer = timers.setTimeout(() => {
      state.writeAgainTimer = null;
      run(() => storage.writeAgain()).catch(() => {
        // Still refused: the failure armed the next try.
      });
    }, WRITE_AGAIN_MS);
  }

  /// The disk took a write again, and with it every change it had refused: the views hear of
  /// the drafts as stored, and the sends held back meanwhile go out.
  async function writtenAtLast(): Promise<void> {
    if (state.writeAgainTimer !== null) timers.clearTimeout(state.writeAgainTimer);
    state.writeAgainTimer = null;
    const localIds = [...state.unwritten];
    state.unwritten.clear();
    deliver({ type: "unwritten", localIds: [] });
    for (const localId of localIds) {
      const doc = await storage.getDocument(localId).catch(() => null);
      if (doc) deliver({ type: "document", doc });
    }
    core.resumeSending();
  }

  function emit(event: EngineEvent): void {
    if (heldEvents) heldEvents.push(event);
    else deliver(event);
  }

  function deliver(event: EngineEvent): void {
    for (const listener of [...listeners]) {
      try {
        listener(event);
      } catch {
        // One broken view must not stop the others from hearing about a stored change.
      }
    }
  }

  function record(fields: Record<string, unknown> & { event: string }): void {
    const sink = options.telemetry;
    if (!sink) return;
    const ts = nowIso();
    let event: EngineTelemetryEvent = { ...fields, ts };
    if (hasForbiddenKey(event)) event = { event: "app_error", ts, name: "telemetry_forbidden_key", fatal: false };
    try {
      sink.record(event);
    } catch {
      // Telemetry is an observer; its failure must never change what happens to a draft.
    }
  }

  async function storeDocument(doc: LocalDocument): Promise<LocalDocument> {
    const stored = await storage.putDocument(doc);
    if (doc.serverGoneAt) state.goneIds?.add(doc.localId);
    else state.goneIds?.delete(doc.localId);
    // Views get the stored record itself, frozen: no copy per change, and the record a later
    // listing hands out is the very one they already show.
    emit({ type: "document", doc: stored });
    return doc;
  }

  async function removeDocument(localId: string): Promise<void> {
    await storage.deleteDocument(localId);
    state.goneIds?.delete(localId);
  }

  async function indexGone(): Promise<void> {
    const records = await storage.listDocuments();
    state.goneIds = new Set(records.filter(isGoneOnServer).map((doc) => doc.localId));
  }

  async function waitingAmong(ops: readonly PendingOp[]): Promise<number> {
    const gone = state.goneIds;
    if (gone === null) return countWaitingToSend(ops, await storage.listDocuments());
    return ops.filter((op) => !gone.has(op.localId)).length;
  }

  async function announceQueue(): Promise<void> {
    const ops = await storage.listPendingOps();
    if (ops.length === state.lastDepth) return;
    state.lastDepth = ops.length;
    emit({ type: "queue", depth: state.lastDepth, waiting: await waitingAmong(ops) });
    const ages = ops.map((op) => timeOf(op.createdAt)).filter((t): t is number => t !== null);
    const oldestPendingMs = ages.length === 0 ? 0 : Math.max(0, Math.round(now().getTime() - Math.min(...ages)));
    record({ event: "sync_queue_depth", depth: state.lastDepth, oldestPendingMs });
  }

  async function nextSeq(): Promise<number> {
    const seq = nextSeqValue(await storage.getMeta(SEQ_META_KEY));
    await storage.putMeta(SEQ_META_KEY, String(seq));
    return seq;
  }

  async function opsOf(localId: string): Promise<PendingOp[]> {
    return (await storage.listPendingOps()).filter((op) => op.localId === localId);
  }

  async function requireDocument(localId: string): Promise<LocalDocument> {
    const doc = await storage.getDocument(localId);
    if (!doc) throw new Error(`writing-core: unknown document ${localId}`);
    return doc;
  }

  async function enqueueWrite(doc: LocalDocument, attempts = 0, sentOpId?: string): Promise<void> {
    const plan = planEnqueue(doc, await opsOf(doc.localId), sentOpId);
    if (plan.kind === "wait") return;
    if (plan.kind === "rewrite") {
      if (!plan.freshOpId) {
        await storage.putPendingOp(plan.op);
        return;
      }
      await storage.deletePendingOp(plan.op.opId);
      await storage.putPendingOp({ ...plan.op, opId: newId() });
      return;
    }
    const opId = plan.type === "create" ? doc.localId : newId();
    const seq = await nextSeq();
    await storage.putPendingOp(
      writeOpFor(doc, { opId, localId: doc.localId, baseRev: plan.baseRev, createdAt: nowIso(), attempts, seq }),
    );
    if (sentOpId === undefined) await announceQueue();
  }

  async function queueArchive(localId: string, archived: boolean): Promise<void> {
    const payload = { type: "archive" as const, archived };
    const waiting = (await opsOf(localId)).find((op) => op.type === "archive" && op.attempts === 0);
    if (waiting) {
      await storage.putPendingOp({ ...waiting, payload });
      return;
    }
    const seq = await nextSeq();
    await storage.putPendingOp({ opId: newId(), localId, type: "archive", baseRev: null, payload, createdAt: nowIso(), attempts: 0, seq });
  }

  function clearTimer(map: Map<string, TimerHandle>, localId: string): void {
    const handle = map.get(localId);
    if (handle !== undefined) {
      timers.clearTimeout(handle);
      map.delete(localId);
    }
  }

  function scheduleAutosave(localId: string): void {
    if (state.disposed) return;
    clearTimer(autosaveTimers, localId);
    const handle = timers.setTimeout(() => {
      autosaveTimers.delete(localId);
      void core.sendDocument(localId);
    }, debounceMs);
    autosaveTimers.set(localId, handle);
  }

  function scheduleRetry(localId: string, attempts: number, failedAt: number): void {
    if (state.disposed) return;
    clearTimer(retryTimers, localId);
    const wait = Math.max(0, failedAt + retryDelayMs(attempts, retryDelays) - now().getTime());
    const handle = timers.setTimeout(() => {
      retryTimers.delete(localId);
      void core.sendDocument(localId);
    }, wait);
    retryTimers.set(localId, handle);
  }

  async function readQueuedRecord(localId: string): Promise<FlushView> {
    try {
      const doc = await storage.getDocument(localId);
      return doc ? { state: "stored", doc } : { state: "missing" };
    } catch (failure) {
      if (failure instanceof StorageCorruptError) return { state: "set_aside" };
      throw failure;
    }
  }

  async function postCommit(area: string, step: () => unknown): Promise<void> {
    try {
      await step();
    } catch {
      // The change itself is stored; a follow-up that fails is reported and must not undo it.
      record({ event: "app_error", name: "post_commit_step_failed", fatal: false, area });
    }
  }

  async function forgetLocal(localId: string): Promise<void> {
    for (const other of await storage.listDocuments()) {
      if (other.keptAs === localId) {
        const { keptAs: _kept, ...rest } = other;
        await storeDocument(rest);
      }
    }
    state.keepTargets.delete(localId);
    for (const op of await opsOf(localId)) await storage.deletePendingOp(op.opId);
    await removeDocument(localId);
    clearTimer(autosaveTimers, localId);
    clearTimer(retryTimers, localId);
  }

  const core: EngineCore = {
    storage,
    transport,
    timers,
    state,
    yieldToPage: options.yieldToPage ?? (() => Promise.resolve()),
    now,
    nowIso,
    newId: () => newId(),
    run,
    emit,
    record,
    storeDocument,
    removeDocument,
    indexGone,
    announceQueue,
    waitingAmong,
    nextSeq,
    opsOf,
    requireDocument,
    enqueueWrite,
    queueArchive,
    readQueuedRecord,
    clearTimer,
    scheduleAutosave,
    scheduleRetry,
    postCommit,
    forgetLocal,
    isOpen: (localId) => (state.openCounts.get(localId) ?? 0) > 0,
    sendDocument: () => Promise.reject(new Error("writing-core: the sending loop is not bound")),
    resumeSending: () => undefined,
  };
  return core;
}

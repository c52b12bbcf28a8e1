/// The sending loop: it sends each draft's queue to the service and applies the replies.
///
/// Each request is prepared in one task of the chain (attempts raised, base revision fixed,
/// draft marked syncing), goes out with no task held, and its reply is applied in a later task,
/// after any edit handed in meanwhile, so a slow service never holds up a local write. What a
/// reply means, which operation goes next and how long to wait before a retry are decided by
/// pure functions (replies.ts, schedule.ts, retry.ts); this loop only reads, asks them, and
/// performs what they return.
///
/// A draft's life as the loop moves it:
///
///                  create / edit
///   (new) ───────────────────────────► PENDING ◄───────────────┐  5xx, network, timeout:
///                                       │    ▲                 │  same op again after
///               autosave 800 ms after   │    │ words changed   │  1, 3, 10, 30, 60, 60… s
///               the last edit, retry,   ▼    │ during the send │
///               flush, going online   SYNCING ─────────────────┘
///                                       │
///                   saved / noop ┌──────┼─────────┐ 4xx, 401, a reply that fails its record
///                                ▼      │ 409     ▼
///                             SYNCED    │       ERROR ── next edit / going online ──► PENDING
///                                       ▼
///                                   CONFLICT ── keep_mine: resolve sent at once ──► SYNCING
///                                       └────── keep_server, words preserved ──────► SYNCED
///
/// Edits made during a conflict are stored but not queued; the resolution takes them as they
/// are when the writer chooses. A draft the service no longer has (a save's 404 confirmed by a
/// probe, a create's 410) is marked gone and never sent until a pull finds it again
/// (pulling.ts).

import type { ServerDocument } from "../contract";
import { jsonEqual } from "../contract";
import type { EngineCore } from "./engineCore";
import type { FlushReport } from "./engineApi";
import { mergeServerDocument } from "./merge";
import { sameDraft, untied } from "./pullRules";
import type { LocalDocument, PendingOp } from "./records";
import {
  afterFailedSend,
  applyConflictReply,
  applyDocumentReply,
  applyFailure,
  applySaveReply,
  type SavedOutcome,
} from "./replies";
import { flushCandidates, pickNextOp, queueFingerprint, rearmOnOnline, type FlushView } from "./schedule";
import { StorageRetiredError } from "./errors";
import { asTransportError, TransportError } from "./transport";
import { clampTitle } from "./words";

/// Bounds one send so a draft with a long queue yields to the next trigger.
export const MAX_OPS_PER_SEND = 50;
/// Bounds one flush so a queue that keeps changing cannot hold it for ever.
export const MAX_FLUSH_PASSES = 50;

const ENDPOINT_LABELS: Record<PendingOp["type"], string> = {
  create: "/api/v1/desk/drafts/",
  save: "/api/v1/desk/drafts/{id}/",
  resolve: "/api/v1/desk/drafts/{id}/resolve/",
  archive: "/api/v1/desk/drafts/{id}/archive/",
};

export interface Sending {
  sendDocument(localId: string): Promise<void>;
  setOnline(online: boolean): void;
  flush(): Promise<FlushReport>;
  resolveConflict(localId: string, choice: "keep_mine" | "keep_server"): Promise<LocalDocument>;
}

/// What the gone rules do when a send learns the service may not have the draft.
export interface GoneHooks {
  /// A save answered 404 `not_found`.
  confirmGone(localId: string, id: number): Promise<void>;
  /// A create answered 410 `gone_forever`.
  markGoneNow(localId: string): Promise<void>;
  /// An answer untied the draft from its service id: it is newly gone.
  reportMarked(localId: string): Promise<void>;
}

export function createSending(core: EngineCore, gone: GoneHooks): Sending {
  const { storage, transport, state, run, emit, record, storeDocument, announceQueue, nextSeq, opsOf } = core;
  const { requireDocument, enqueueWrite, readQueuedRecord, clearTimer, scheduleRetry, now, nowIso } = core;
  const { sendsInFlight, autosaveTimers, retryTimers } = state;

  function sendDocument(localId: string): Promise<void> {
    const running = sendsInFlight.get(localId);
    if (running) return running;
    const send = (async () => {
      for (let i = 0; i < MAX_OPS_PER_SEND; i += 1) {
        if (state.disposed || !state.online) return;
        const doc = await storage.getDocument(localId);
        if (!doc || doc.serverGoneAt) return;
        const next = pickNextOp(doc, await opsOf(localId));
        if (!next) return;
        if (!(await dispatchOp(localId, next))) return;
      }
    })()
      .catch(() => {
        // A send that fails on the library (an unreadable record, a retired file) leaves its
        // operation queued; the next trigger or the next start tries again.
      })
      .finally(() => sendsInFlight.delete(localId));
    sendsInFlight.set(localId, send);
    return send;
  }

  async function dispatchOp(localId: string, picked: PendingOp): Promise<boolean> {
    const prepared = await run(async () => {
      const doc = await storage.getDocument(localId);
      if (!doc || doc.serverGoneAt) return null;
      // The operation may have been rewritten in place since it was picked; send it as stored.
      const current = (await opsOf(localId)).find((op) => op.opId === picked.opId);
      if (!current) return null;
      const baseRev = current.type === "save" || current.type === "resolve" ? (current.baseRev ?? doc.serverRev ?? 0) : null;
      // Until an answer says otherwise, a request that left may be applied (the page can die
      // before any answer comes); an operation stored before this was tracked counts the same.
      const landedBefore = current.mayHaveLanded ?? current.attempts > 0;
      const { refused: _lastAnswer, ...unanswered } = current;
      const sent: PendingOp = { ...unanswered, baseRev, attempts: current.attempts + 1, mayHaveLanded: true };
      await storage.putPendingOp(sent);
      if (doc.syncState !== "conflict" && doc.syncState !== "syncing") await storeDocument({ ...doc, syncState: "syncing" });
      return { sent, landedBefore, id: doc.id, serverRev: doc.serverRev };
    });
    if (!prepared) return false;
    const { sent, landedBefore, id, serverRev } = prepared;
    const started = now().getTime();
    const latency = () => Math.max(0, Math.round(now().getTime() - started));

    // The request's own failure is the service's answer; a failure to apply what it answered
    // is not, and a write of it the disk refused is held until the disk takes it.
    let applyReply: () => Promise<boolean>;
    try {
      applyReply = await request(localId, sent, id, serverRev, latency);
    } catch (failure) {
      const failedAt = now().getTime();
      const error = asTransportError(failure);
      await applyFailureRule(localId, sent, landedBefore, error, failedAt);
      if (sent.type === "save" && id !== null && error.status === 404 && error.code === "not_found") {
        await gone.confirmGone(localId, id);
      } else if (sent.type === "create" && error.status === 410 && error.code === "gone_forever") {
        await gone.markGoneNow(localId);
      }
      return false;
    }
    try {
      return await applyReply();
    } catch (failure) {
      // A reopened library: the engine that sent this no longer writes; the new one sends again.
      if (failure instanceof StorageRetiredError) return false;
      await applyFailureRule(localId, sent, landedBefore, asTransportError(failure), now().getTime());
      return false;
    }
  }

  /// Sends one operation; gives what applies its answer.
  async function request(
    localId: string,
    sent: PendingOp,
    id: number | null,
    serverRev: number | null,
    latency: () => number,
  ): Promise<() => Promise<boolean>> {
    const missingId = () => new TransportError("unknown", { message: "missing server id" });
    const payload = sent.payload;
    switch (payload.type) {
      case "create": {
        const reply = await transport.create({
          clientId: localId,
          kind: payload.kind,
          title: payload.title,
          contentJson: payload.contentJson,
        });
        return () => applyDocumentRule(localId, id, sent, reply.document, reply.created ? "saved" : "noop", reply.createdRev, latency);
      }
      case "save": {
        if (id === null) throw missingId();
        const reply = await transport.save(id, {
          opId: sent.opId,
          baseRev: sent.baseRev ?? 0,
          contentJson: payload.contentJson,
          title: payload.title,
        });
        if (reply.outcome === "conflict") return () => applyConflictRule(localId, id, sent, reply, latency);
        return () => applySaveRule(localId, id, sent, reply, latency);
      }
      case "resolve": {
        if (id === null) throw missingId();
        const reply = await transport.resolve(id, {
          choice: "keep_mine",
          opId: sent.opId,
          contentJson: payload.contentJson,
          title: payload.title,
        });
        record({ event: "sync_conflict_resolved", choice: "keep_mine" });
        return () => applyDocumentRule(localId, id, sent, reply.document, "saved", reply.appliedRev, latency);
      }
      case "archive": {
        if (id === null) throw missingId();
        const reply = await transport.archive(id, { archived: payload.archived });
        return () => applyDocumentRule(localId, id, sent, reply.document, "saved", serverRev, latency);
      }
    }
  }

  async function applyConflictRule(
    localId: string,
    id: number,
    sent: PendingOp,
    reply: { server: ServerDocument; conflictVersionId: number | null; preserved: boolean },
    latency: () => number,
  ): Promise<boolean> {
    const untiedNow = await run(async () => {
      await storage.deletePendingOp(sent.opId);
      const doc = await tiedRecord(localId, id);
      const untiedNow = doc === null ? null : await untieFrom(doc, reply.server);
      if (doc && untiedNow === null) await storeDocument(applyConflictReply(doc, sent, reply, nowIso()));
      await announceQueue();
      return untiedNow;
    }, "hold");
    if (untiedNow) await gone.reportMarked(localId);
    if (untiedNow === null) record({ event: "sync_save_conflict", preserved: reply.preserved, latencyMs: latency() });
    return false;
  }

  /// The draft's record, when it is still tied to the service id the request went to (null for a
  /// create). A record untied meanwhile (the service reused the id) takes nothing from a reply
  /// about the draft now under that id.
  async function tiedRecord(localId: string, id: number | null): Promise<LocalDocument | null> {
    const doc = await storage.getDocument(localId);
    return doc && (id === null || doc.id === id) ? doc : null;
  }

  async function applySaveRule(
    localId: string,
    id: number | null,
    sent: PendingOp,
    reply: SavedOutcome,
    latency: () => number,
  ): Promise<boolean> {
    const applied = await run(async () => {
      const doc = await tiedRecord(localId, id);
      if (doc) {
        const { doc: next, followUp } = applySaveReply(doc, sent, reply);
        await storeDocument(next);
        if (followUp) await enqueueWrite(next, 0, sent.opId);
      }
      await storage.deletePendingOp(sent.opId);
      await announceQueue();
      return doc !== null;
    }, "hold");
    record({ event: "sync_save_ok", outcome: reply.outcome, latencyMs: latency(), queueDepth: Math.max(0, state.lastDepth), attempts: sent.attempts });
    return applied;
  }

  async function applyDocumentRule(
    localId: string,
    id: number | null,
    sent: PendingOp,
    copy: ServerDocument,
    outcome: "saved" | "noop",
    producedRev: number | null,
    latency: () => number,
  ): Promise<boolean> {
    const result = await run(async () => {
      const doc = await tiedRecord(localId, id);
      let kind: "missing" | "adopt" | "conflict" | "untied" | "untied_newly" = "missing";
      const untiedNow = doc === null ? null : await untieFrom(doc, copy);
      if (untiedNow !== null) kind = untiedNow ? "untied_newly" : "untied";
      else if (doc) {
        const archiveWaiting = (await opsOf(localId)).some((op) => op.type === "archive" && op.opId !== sent.opId);
        const plan = applyDocumentReply(doc, sent, copy, outcome, producedRev, nowIso(), archiveWaiting);
        if (sent.type === "create") await untieOthers(localId, copy);
        await storeDocument(plan.doc);
        if (plan.kind === "adopt" && plan.followUp) await enqueueWrite(plan.doc, 0, sent.opId);
        if (plan.kind === "adopt" && plan.restateArchive && !archiveWaiting) await core.queueArchive(localId, plan.doc.archivedAt !== null);
        kind = plan.kind;
      }
      await storage.deletePendingOp(sent.opId);
      await announceQueue();
      return kind;
    }, "hold");
    if (result === "untied" || result === "untied_newly") {
      if (result === "untied_newly") await gone.reportMarked(localId);
      return false;
    }
    if (result === "conflict") {
      record({ event: "sync_save_conflict", preserved: false, latencyMs: latency() });
      return false;
    }
    record({ event: "sync_save_ok", outcome, latencyMs: latency(), queueDepth: Math.max(0, state.lastDepth), attempts: sent.attempts });
    return result === "adopt";
  }

  /// Unties `doc`, in the running task, when the service's answer carries another draft than the
  /// one the record is tied to (a service that reused the id): the record keeps its words for a
  /// keep-as-new and is gone, so nothing more of it goes to that id. Null when the answer is
  /// about the record's own draft; otherwise whether the record is newly gone.
  async function untieFrom(doc: LocalDocument, copy: ServerDocument): Promise<boolean | null> {
    if (sameDraft(doc, copy)) return null;
    await storeDocument(untied(doc, nowIso()));
    return !doc.serverGoneAt;
  }

  /// A create's answer ties this draft to the service's id. Another record tied to the same id
  /// that is plainly another draft (made here under another client id, or differing in what a
  /// draft never changes) lost its service draft to a service that reused the id.
  async function untieOthers(localId: string, copy: ServerDocument): Promise<void> {
    for (const other of await storage.listDocuments()) {
      if (other.id !== copy.id || other.localId === localId) continue;
      if (other.clientId === undefined && sameDraft(other, copy)) continue;
      await storeDocument(untied(other, nowIso()));
    }
  }

  async function applyFailureRule(
    localId: string,
    sent: PendingOp,
    landedBefore: boolean,
    error: TransportError,
    failedAt: number,
  ): Promise<void> {
    record({ event: "sync_save_failed", errorKind: error.kind, attempts: sent.attempts, willRetry: error.retryable });
    record({ event: "api_failure", endpoint: ENDPOINT_LABELS[sent.type], status: error.status ?? 0, errorKind: error.kind });
    await run(async () => {
      const stored = (await opsOf(localId)).find((op) => op.opId === sent.opId);
      if (stored) await storage.putPendingOp(afterFailedSend(stored, landedBefore, error));
      const doc = await storage.getDocument(localId);
      if (doc) await storeDocument(applyFailure(doc, error, nowIso()));
    });
    if (error.retryable) scheduleRetry(localId, sent.attempts, failedAt);
    if (error.kind === "unauthorized") setOnline(false);
  }

  // ── online, flush, resolution ──────────────────────────────────────────────────────────

  function setOnline(next: boolean): void {
    if (state.online === next) return;
    state.online = next;
    emit({ type: "online", online: next });
    if (!next) return;
    void run(async () => {
      const ops = await storage.listPendingOps();
      const records = new Map<string, LocalDocument>();
      for (const op of ops) {
        if (records.has(op.localId)) continue;
        const doc = await readQueuedRecord(op.localId);
        if (doc.state === "stored") records.set(op.localId, doc.doc);
      }
      for (const doc of rearmOnOnline(ops, records)) await storeDocument(doc);
    })
      .then(() => flush())
      .catch(() => {
        // Going online is a hint; whatever could not be re-armed now is retried at the next trigger.
      });
  }

  async function flush(): Promise<FlushReport> {
    const setAside = new Set<string>();
    for (let pass = 0; pass < MAX_FLUSH_PASSES; pass += 1) {
      if (state.disposed || !state.online) break;
      const ops = await storage.listPendingOps();
      if (ops.length === 0) break;
      const views = new Map<string, FlushView>();
      for (const op of ops) {
        if (views.has(op.localId)) continue;
        const view = await readQueuedRecord(op.localId);
        if (view.state === "set_aside") setAside.add(op.localId);
        views.set(op.localId, view);
      }
      const candidates = flushCandidates(ops, views);
      if (candidates.length === 0) break;
      const before = queueFingerprint(ops, candidates);
      for (const localId of candidates) {
        clearTimer(autosaveTimers, localId);
        clearTimer(retryTimers, localId);
      }
      await Promise.all(candidates.map((localId) => sendDocument(localId)));
      if (queueFingerprint(await storage.listPendingOps(), candidates) === before) break;
    }
    return { setAside: [...setAside] };
  }

  async function resolveConflict(localId: string, choice: "keep_mine" | "keep_server"): Promise<LocalDocument> {
    const first = await requireDocument(localId);
    if (!first.conflict) return first;
    if (choice === "keep_mine") {
      await run(async () => {
        const doc = await requireDocument(localId);
        const payload = { type: "resolve" as const, choice: "keep_mine" as const, contentJson: doc.contentJson, title: doc.title };
        const waiting = (await opsOf(localId)).find((op) => op.type === "resolve" && op.attempts === 0);
        if (waiting) await storage.putPendingOp({ ...waiting, payload });
        else {
          const seq = await nextSeq();
          await storage.putPendingOp({
            opId: core.newId(),
            localId,
            type: "resolve",
            baseRev: doc.serverRev,
            payload,
            createdAt: nowIso(),
            attempts: 0,
            seq,
          });
        }
        await announceQueue();
      });
      await sendDocument(localId);
      return (await storage.getDocument(localId)) ?? first;
    }
    const { stored, accepted } = await run(async () => {
      const doc = await requireDocument(localId);
      const conflict = doc.conflict;
      if (!conflict) return { stored: doc, accepted: false };
      const unchanged =
        jsonEqual(doc.contentJson, conflict.mine.contentJson) && clampTitle(doc.title) === clampTitle(conflict.mine.title);
      if (!doc.serverGoneAt && conflict.preserved && unchanged) {
        const merged = mergeServerDocument(doc, conflict.server, localId, false, { adoptEditedAt: true });
        return { stored: await storeDocument(merged), accepted: true };
      }
      // The local words exist nowhere else: the service kept no version of them, or the writer
      // changed them since. Taking the service copy now would lose them.
      const blocked = await storeDocument({ ...doc, conflict: { ...conflict, blocked: "unpreserved_local" } });
      return { stored: blocked, accepted: false };
    });
    if (accepted) record({ event: "sync_conflict_resolved", choice: "keep_server" });
    return stored;
  }

  return { sendDocument, setOnline, flush, resolveConflict };
}

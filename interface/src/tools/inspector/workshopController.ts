/// The workshop conversation's controller: one send at a time, the reply stream read in the
/// background, and transcript reads guarded by stamps so a read that started before a send,
/// a clear or a change of draft never replaces what the writer sees.
///
///   idle ──send──▶ sending ──first piece──▶ streaming ──settled──▶ idle
///                    │                          │
///                    └────────stop──────────▶ stopped ──settled──▶ idle
///                                                 └──send──▶ (set aside as dropped) ──▶ sending

import type { WorkshopMessage } from "../../contract";
import type { DeskChat } from "../desk";
import type { ChatOutcome } from "./chatOutcome";
import { consumeChatStream } from "./consumeChatStream";
import { DIDNT_GO_THROUGH } from "./workshopStream";
import {
  INITIAL_WORKSHOP_STATE,
  turnsFromTranscript,
  workshopReducer,
  type ReadStamp,
  type WorkshopAction,
  type WorkshopChatState,
} from "./workshopState";

/// After a dropped reply the stored transcript is read again at these delays, until it holds it.
export const AWAITED_RELOAD_DELAYS_MS: readonly number[] = [2_000, 5_000, 15_000, 30_000];

export interface WorkshopScheduler {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface WorkshopChatHost {
  transport: DeskChat;
  loadTranscript: ((draftId: number) => Promise<{ messages: readonly WorkshopMessage[] }>) | null;
  onSettled: (settled: { outcome: ChatOutcome; latencyMs: number }) => void;
  now?: () => number;
  scheduler?: WorkshopScheduler;
}

export interface WorkshopChatController {
  getState(): WorkshopChatState;
  subscribe(listener: () => void): () => void;
  setInput(text: string): void;
  send(): void;
  stop(): void;
  dismissNotice(): void;
  draftChanged(draftId: number | null): void;
  reload(): void;
  retryAwaited(): void;
  readStamp(): ReadStamp;
  hydrate(messages: readonly WorkshopMessage[], stamp: ReadStamp): void;
  cleared(draftId: number | null): void;
  clearRefused(draftId: number | null, sentence: string): void;
  dispose(): void;
}

const systemScheduler: WorkshopScheduler = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export function createWorkshopChatController(host: WorkshopChatHost): WorkshopChatController {
  const now = host.now ?? Date.now;
  const scheduler = host.scheduler ?? systemScheduler;
  const listeners = new Set<() => void>();
  let state = INITIAL_WORKSHOP_STATE;
  let busy = false;
  let stopped = false;
  let inFlight: { abort: AbortController; askedDraft: number | null; startedAt: number } | null = null;
  let timers: unknown[] = [];

  function apply(action: WorkshopAction): void {
    const next = workshopReducer(state, action);
    if (next === state) return;
    state = next;
    for (const listener of [...listeners]) listener();
  }

  function cancelTimers(): void {
    for (const timer of timers) scheduler.clearTimeout(timer);
    timers = [];
  }

  function scheduleAwaited(): void {
    cancelTimers();
    if (state.awaitingStored === null) return;
    timers = AWAITED_RELOAD_DELAYS_MS.map((ms) => scheduler.setTimeout(() => controller.retryAwaited(), ms));
  }

  async function runSend(message: string, askedDraft: number | null, startedAt: number, abort: AbortController): Promise<void> {
    const outcome = await consumeChatStream(host.transport, message, abort.signal, () => stopped, (text) =>
      apply({ type: "delta", text }),
    );
    if (abort.signal.aborted) return;
    finish(outcome.kind === "fallback" ? { kind: "notice", message: DIDNT_GO_THROUGH, unreachable: true } : outcome, askedDraft, startedAt);
  }

  function finish(settled: ChatOutcome, askedDraft: number | null, startedAt: number): void {
    apply({ type: "settled", outcome: settled });
    busy = false;
    inFlight = null;
    host.onSettled({ outcome: settled, latencyMs: now() - startedAt });
    if (state.draftId !== askedDraft) {
      controller.reload();
      return;
    }
    if (settled.kind === "dropped") {
      controller.reload();
      scheduleAwaited();
    } else if (settled.kind === "done" || !state.readLanded) {
      controller.reload();
    }
  }

  const controller: WorkshopChatController = {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setInput: (value) => apply({ type: "typed", value }),
    send() {
      if (state.input.trim() === "") return;
      // A stopped reply may stall and never end; the writer's next message sets it aside as a
      // dropped one, awaited from the stored transcript, instead of waiting on it for ever.
      if (state.phase === "stopped" && inFlight !== null) {
        const stoppedSend = inFlight;
        stoppedSend.abort.abort();
        finish({ kind: "dropped" }, stoppedSend.askedDraft, stoppedSend.startedAt);
      }
      if (busy || state.phase !== "idle") return;
      busy = true;
      stopped = false;
      const startedAt = now();
      const askedDraft = state.draftId;
      const message = state.input.trim();
      apply({ type: "sent" });
      const abort = new AbortController();
      inFlight = { abort, askedDraft, startedAt };
      void runSend(message, askedDraft, startedAt, abort);
    },
    stop() {
      stopped = true;
      apply({ type: "stopped" });
    },
    dismissNotice: () => apply({ type: "notice-dismissed" }),
    draftChanged(draftId) {
      if (draftId === state.draftId) return;
      apply({ type: "draft-changed", draftId });
      cancelTimers();
    },
    reload() {
      const draftId = state.draftId;
      const load = host.loadTranscript;
      if (draftId === null || load === null) return;
      const stamp = controller.readStamp();
      load(draftId).then(
        (transcript) => controller.hydrate(transcript.messages, stamp),
        // A failed read changes nothing; the next trigger reads again.
        () => undefined,
      );
    },
    retryAwaited() {
      if (state.awaitingStored !== null && !busy) controller.reload();
    },
    readStamp: () => ({ epoch: busy ? -1 : state.epoch, draftId: state.draftId }),
    hydrate(messages, stamp) {
      apply({ type: "hydrated", turns: turnsFromTranscript(messages), stamp });
      if (state.awaitingStored === null) cancelTimers();
    },
    cleared(draftId) {
      apply({ type: "cleared", draftId });
      if (state.awaitingStored === null) cancelTimers();
    },
    clearRefused: (draftId, sentence) => apply({ type: "clear-refused", draftId, sentence }),
    dispose() {
      inFlight?.abort.abort();
      inFlight = null;
      busy = false;
      cancelTimers();
    },
  };
  return controller;
}

/// The reports tab's state across drafts: one slot per server draft id, at most one run in flight
/// per slot, and every outcome written to the slot of the draft that was open when its run began.
///
///   idle ──submit/readAloud/runReport──▶ pending ──outcome──▶ idle   (per slot)
///     ▲                                     │
///     └──── a second start while pending is ignored (no request)
///
/// The store lives outside React so the app shell can keep one for its whole life; the provider
/// publishes the open draft's slot with `useSyncExternalStore`.

import type { ReviewToolKey, ServerId, TextReportKey } from "../../contract";
import { ToolRunRefusal, toolRunSentence } from "../../session";
import type { PlaybackState } from "../readAloud/playback";
import type { ReportsDeskTools } from "./reportsDesk";
import { INITIAL_SLOT, laterVersion, patchSlot, type PendingRun, type ReportsSlot } from "./reportsSlot";

export interface SubmitOptions {
  /// True only from the "… it anyway" button after a not-a-poem refusal.
  confirmNotPoem?: boolean;
}

/// What views see through `useReports`: the open draft's slot and the operations on it.
export interface ReportsController {
  state: ReportsSlot;
  busy: boolean;
  submit(toolKey: ReviewToolKey, options?: SubmitOptions): Promise<void>;
  setAim(aim: string): void;
  readAloud(): Promise<void>;
  runReport(reportKey: TextReportKey): Promise<void>;
  openStoredRun(shortId: string): Promise<void>;
  dismissConfirm(): void;
  dismissVerdict(): void;
  dismissReport(): void;
  dismissSlot(): boolean;
  dismissError(): void;
  setPlayback(playback: PlaybackState): void;
  noteVersion(versionNumber: number | null): void;
}

export interface ReportsStore {
  /// The controller for the open draft; the same object until the open slot or id changes.
  view(): ReportsController;
  subscribe(listener: () => void): () => void;
  /// Points the controller at another draft. Publishes nothing: the provider sets it while
  /// rendering for the new id and reads `view()` in that same render.
  setOpenId(id: ServerId | null): void;
  setTools(tools: ReportsDeskTools): void;
  /// Forgets idle slots of drafts no longer listed.
  setListedIds(ids: ReadonlySet<ServerId>): void;
  /// The slot kept for a draft, for tests and diagnostics.
  slotOf(id: ServerId): ReportsSlot | undefined;
}

const NO_OP = (): void => undefined;
const NO_RUN = (): Promise<void> => Promise.resolve();

/// The controller outside any provider: the initial slot, and operations that do nothing.
export const DEFAULT_REPORTS: ReportsController = Object.freeze({
  state: INITIAL_SLOT,
  busy: false,
  submit: NO_RUN,
  setAim: NO_OP,
  readAloud: NO_RUN,
  runReport: NO_RUN,
  openStoredRun: NO_RUN,
  dismissConfirm: NO_OP,
  dismissVerdict: NO_OP,
  dismissReport: NO_OP,
  dismissSlot: () => false,
  dismissError: NO_OP,
  setPlayback: NO_OP,
  noteVersion: NO_OP,
});

/// Creates the store behind one app shell's reports tab.
export function createReportsStore(initialTools: ReportsDeskTools): ReportsStore {
  const slots = new Map<ServerId, ReportsSlot>();
  const listeners = new Set<() => void>();
  let tools = initialTools;
  let openId: ServerId | null = null;
  let cached: { id: ServerId | null; slot: ReportsSlot; controller: ReportsController } | null = null;

  const publish = (): void => {
    for (const listener of [...listeners]) listener();
  };

  const slotFor = (id: ServerId): ReportsSlot => slots.get(id) ?? INITIAL_SLOT;

  const patch = (id: ServerId, fields: Partial<ReportsSlot>): void => {
    const before = slots.get(id) ?? INITIAL_SLOT;
    const after = patchSlot(before, fields);
    slots.set(id, after);
    if (after !== before) publish();
  };

  /// Marks the slot busy, or answers false (and changes nothing) while it already has a run.
  const start = (id: ServerId, pending: PendingRun): boolean => {
    if (slotFor(id).pending !== null) return false;
    const cleared: Partial<ReportsSlot> =
      pending.kind === "report" ? { reportError: null } : { error: null, withheld: null, confirmFor: null };
    patch(id, { ...cleared, pending });
    return true;
  };

  const onOpen = (action: (id: ServerId) => void) => (): void => {
    if (openId !== null) action(openId);
  };

  const submit = async (toolKey: ReviewToolKey, options: SubmitOptions = {}): Promise<void> => {
    const id = openId;
    if (id === null || !start(id, { kind: "submit", toolKey })) return;
    const premise = toolKey === "story-rater" ? slotFor(id).aim.trim() : "";
    try {
      const { cached: fromCache, result } = await tools.submitReview(toolKey, {
        ...(options.confirmNotPoem ? { confirmNotPoem: true } : {}),
        ...(premise !== "" ? { premise } : {}),
        expectDraftId: id,
      });
      const slot = slotFor(id);
      patch(id, {
        pending: null,
        verdict: { result, cached: fromCache, stored: false },
        report: null,
        error: null,
        withheld: null,
        confirmFor: null,
        knownVersion: laterVersion(slot.knownVersion, result.versionNumber),
        runsToken: slot.runsToken + 1,
      });
    } catch (failure) {
      const sentence = toolRunSentence(failure);
      switch (codeOf(failure)) {
        case "not_poem_like":
          patch(id, { pending: null, confirmFor: toolKey, error: sentence, withheld: null });
          break;
        case "published_work":
          patch(id, { pending: null, withheld: sentence, error: null, confirmFor: null });
          break;
        default:
          patch(id, { pending: null, error: sentence });
      }
    }
  };

  const readAloud = async (): Promise<void> => {
    const id = openId;
    if (id === null || !start(id, { kind: "read-aloud" })) return;
    try {
      await tools.readAloud({ expectDraftId: id });
      patch(id, { pending: null, error: null });
    } catch (failure) {
      patch(id, { pending: null, error: toolRunSentence(failure) });
    }
  };

  const runReport = async (reportKey: TextReportKey): Promise<void> => {
    const id = openId;
    if (id === null || !start(id, { kind: "report", reportKey })) return;
    try {
      const run = await tools.runReport(reportKey, id);
      patch(id, { pending: null, report: run, verdict: null, reportError: null });
    } catch (failure) {
      patch(id, { pending: null, reportError: toolRunSentence(failure) });
    }
  };

  const openStoredRun = async (shortId: string): Promise<void> => {
    const id = openId;
    if (id === null) return;
    try {
      const result = await tools.getRun(id, shortId);
      patch(id, { verdict: { result, cached: false, stored: true }, report: null, error: null, withheld: null });
    } catch {
      // The row pointed at a run the service no longer answers for: reloading the list is the
      // whole response, and the verdict on show stays.
      patch(id, { runsToken: slotFor(id).runsToken + 1 });
    }
  };

  const dismissSlot = (): boolean => {
    if (openId === null) return false;
    const slot = slotFor(openId);
    if (slot.verdict === null && slot.report === null) return false;
    patch(openId, { verdict: null, report: null });
    return true;
  };

  const build = (slot: ReportsSlot): ReportsController => ({
    state: slot,
    busy: slot.pending !== null,
    submit,
    setAim: (aim) => {
      if (openId !== null) patch(openId, { aim });
    },
    readAloud,
    runReport,
    openStoredRun,
    dismissConfirm: onOpen((open) => patch(open, { confirmFor: null, error: null })),
    dismissVerdict: onOpen((open) => patch(open, { verdict: null })),
    dismissReport: onOpen((open) => patch(open, { report: null })),
    dismissSlot,
    dismissError: onOpen((open) => patch(open, { error: null, withheld: null, reportError: null })),
    setPlayback: (playback) => {
      if (openId !== null) patch(openId, { playback });
    },
    noteVersion: (versionNumber) => {
      if (openId === null || versionNumber === null) return;
      patch(openId, { knownVersion: laterVersion(slotFor(openId).knownVersion, versionNumber) });
    },
  });

  return {
    view() {
      const slot = openId === null ? INITIAL_SLOT : slotFor(openId);
      if (cached === null || cached.id !== openId || cached.slot !== slot) {
        cached = { id: openId, slot, controller: build(slot) };
      }
      return cached.controller;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setOpenId(id) {
      openId = id;
    },
    setTools(next) {
      tools = next;
    },
    setListedIds(ids) {
      let dropped = false;
      for (const [id, slot] of slots) {
        if (!ids.has(id) && slot.pending === null) {
          slots.delete(id);
          dropped = true;
        }
      }
      if (dropped) publish();
    },
    slotOf: (id) => slots.get(id),
  };
}

function codeOf(failure: unknown): string | null {
  return failure instanceof ToolRunRefusal ? failure.code : null;
}

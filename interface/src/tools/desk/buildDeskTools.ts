/// Builds the `DeskTools` record over the tool-run protocol, the desk client and the engine.
///
/// The record is built once per desk client; what changes between renders (the open draft, the
/// save-now action, the engine's operations) is read through `live()` at the moment each
/// operation runs, so a tool always works on the draft that is open now.

import {
  AudioRun,
  PassageFeedback,
  TextReportResult,
  VERDICT_RECORDS,
  type AudioPlayback,
  type ChatStreamEvent,
  type ReviewToolKey,
  type RunDetail,
  type RunList,
  type TextReportKey,
  type WorkshopTranscript,
} from "../../contract";
import { runAnalysis } from "../../editor/analysis";
import {
  DeskApiError,
  ToolRunner,
  type CheckedToolResult,
  type TelemetryEvent,
  type ToolRunDocRef,
  type ToolRunHost,
} from "../../session";
import type { LocalDocument } from "../../writing-core";
import { DESK_TOOLS_NOT_BOUND, type DeskTools, type ExpectDraft, type ReviewOptions } from "./deskTools";
import { hasReplays, isReplayed, markReplayed, type ReplayedPassages } from "./replayedPassages";

/// The desk client calls the tools make.
export interface DeskToolsApi {
  runTool: ToolRunHost["api"]["runTool"];
  getWorkshopTranscript(draftId: number): Promise<WorkshopTranscript>;
  clearWorkshop(draftId: number): Promise<unknown>;
  getRuns(draftId: number): Promise<RunList>;
  getRun(draftId: number, shortId: string): Promise<RunDetail>;
  getAudioPlayback(draftId: number): Promise<AudioPlayback>;
}

export interface DeskToolsEngine {
  flush(): Promise<void>;
  refresh(): Promise<void>;
  storedDocument(localId: string): Promise<LocalDocument | null>;
}

export type OpenDraft = Pick<LocalDocument, "id" | "localId" | "serverRev" | "syncState" | "dirty"> &
  Partial<Pick<LocalDocument, "deletedAt" | "serverGoneAt">>;

/// What the tools read afresh at each call.
export interface DeskToolsLive {
  /// The listed draft of the open desk route; null when none is open, or it is deleted or gone.
  openDraft: OpenDraft | null;
  /// Commits the editor and flushes the engine (the command `save-now`), when the shell has one.
  saveNow: (() => Promise<void>) | null;
  engine: DeskToolsEngine;
}

/// The workshop reply stream for a draft id (null without one).
export type WorkshopStreamOperation = (
  draftId: number | null,
  message: string,
  signal: AbortSignal | undefined,
) => AsyncIterable<ChatStreamEvent>;

export interface DeskToolsDeps {
  api: DeskToolsApi;
  live: () => DeskToolsLive;
  record: (event: TelemetryEvent) => void;
  newRunId: () => string;
  /// SHA-256 hex of a passage, or null when no digest is available.
  digest: (text: string) => Promise<string | null>;
  replayed: ReplayedPassages;
  workshopStream: WorkshopStreamOperation | null;
  sleep?: (ms: number) => Promise<void>;
}

function docRef(doc: OpenDraft): ToolRunDocRef {
  return { draftId: doc.id, baseRev: doc.serverRev, syncState: doc.syncState, dirty: doc.dirty };
}

const expecting = (expectDraftId: number | null | undefined) =>
  expectDraftId === null || expectDraftId === undefined ? {} : { expectDraftId };

async function* unboundStream(): AsyncGenerator<ChatStreamEvent> {
  throw new Error(DESK_TOOLS_NOT_BOUND);
}

/// The open draft's writing tools.
export function buildDeskTools(deps: DeskToolsDeps): DeskTools {
  const { api, live } = deps;

  // A trashed draft, or one the service no longer has, has no tools to run.
  const openDraft = (): OpenDraft | null => {
    const doc = live().openDraft;
    return doc && !doc.deletedAt && !doc.serverGoneAt ? doc : null;
  };

  const beforeRun = (): Promise<void> => {
    const { saveNow, engine } = live();
    return saveNow ? saveNow() : engine.flush();
  };

  const host: ToolRunHost = {
    api,
    beforeRun,
    flush: () => live().engine.flush(),
    pull: () => live().engine.refresh(),
    readDoc: () => {
      const doc = openDraft();
      return doc ? docRef(doc) : null;
    },
    readStoredDoc: async () => {
      const doc = openDraft();
      if (!doc) return null;
      const stored = await live().engine.storedDocument(doc.localId);
      return stored ? docRef(stored) : null;
    },
    newRunId: deps.newRunId,
    record: deps.record,
    ...(deps.sleep ? { sleep: deps.sleep } : {}),
  };

  return {
    handOver: beforeRun,

    chat: {
      stream: (message, options) => {
        if (!deps.workshopStream) return unboundStream();
        return deps.workshopStream(openDraft()?.id ?? null, message, options.signal);
      },
    },

    loadTranscript: async (draftId) => (await api.getWorkshopTranscript(draftId)).messages,

    clearTranscript: async (draftId) => {
      await api.clearWorkshop(draftId);
    },

    runReport: async (reportKey: TextReportKey, expectDraftId: number | null) => {
      const run = await ToolRunner(host, {
        toolKey: "report",
        input: { reportKey },
        resultSchema: TextReportResult,
        reportKey,
        ...expecting(expectDraftId),
        flushMustSettle: false,
      });
      return { reportKey, cached: run.cached, result: run.result };
    },

    // The service reads a passage by its words alone; the line range stays with the card.
    requestPassageNote: async (_range, selectionText): Promise<CheckedToolResult<PassageFeedback>> => {
      // The draft asked about, fixed now: a replay belongs to it even if the writer moves on.
      const localId = openDraft()?.localId ?? null;
      const run = await ToolRunner(host, {
        toolKey: "passage-feedback",
        input: { selectionText },
        resultSchema: PassageFeedback,
        flushMustSettle: false,
      });
      if (run.cached && localId !== null) {
        const digest = await deps.digest(selectionText);
        if (digest !== null) markReplayed(deps.replayed, localId, digest);
      }
      return run;
    },

    passageReplayed: async (selectionText) => {
      const localId = openDraft()?.localId ?? null;
      if (localId === null || !hasReplays(deps.replayed, localId)) return false;
      const digest = await deps.digest(selectionText);
      return digest !== null && isReplayed(deps.replayed, localId, digest);
    },

    submitReview: (toolKey: ReviewToolKey, options: ReviewOptions = {}) =>
      ToolRunner(host, {
        toolKey,
        input: {
          ...(options.confirmNotPoem === true ? { confirmNotPoem: true } : {}),
          ...(options.premise !== undefined ? { premise: options.premise } : {}),
        },
        // The tool's own record, so a verdict of another tool is never shown as this one's.
        resultSchema: VERDICT_RECORDS[toolKey],
        ...expecting(options.expectDraftId),
        flushMustSettle: true,
      }),

    readAloud: (options: ExpectDraft = {}) =>
      ToolRunner(host, {
        toolKey: "read-aloud",
        input: {},
        resultSchema: AudioRun,
        ...expecting(options.expectDraftId),
        flushMustSettle: true,
      }),

    analyze: (options: ExpectDraft = {}) => runAnalysis(host, { expectDraftId: options.expectDraftId ?? null }),

    getRuns: (draftId) => api.getRuns(draftId),

    getRun: (draftId, shortId) => api.getRun(draftId, shortId),

    getAudioPlayback: async (draftId) => {
      try {
        return await api.getAudioPlayback(draftId);
      } catch (error) {
        if (error instanceof DeskApiError && error.code === "not_found") return null;
        throw error;
      }
    },
  };
}

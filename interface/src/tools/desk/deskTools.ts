/// The record through which the desk page and the inspector's tabs reach the writing tools of
/// the open draft, and the record offered where no app shell has bound one.

import { createContext } from "react";
import type {
  AudioPlayback,
  AudioRun,
  ChatStreamEvent,
  CraftAnalysis,
  PassageFeedback,
  ReviewToolKey,
  RunDetail,
  RunList,
  TextReportKey,
  TextReportResult,
  Verdict,
  WorkshopMessage,
} from "../../contract";
import type { CheckedToolResult } from "../../session";

/// What one text report run gives back.
export interface TextReportRun {
  reportKey: TextReportKey;
  cached: boolean;
  result: TextReportResult;
}

/// A line range of the open draft, 1-based and inclusive.
export interface PassageRange {
  lineStart: number;
  lineEnd: number;
}

export interface ReviewOptions {
  confirmNotPoem?: boolean;
  premise?: string;
  expectDraftId?: number | null;
}

export interface ExpectDraft {
  expectDraftId?: number | null;
}

export interface ChatStreamOptions {
  signal?: AbortSignal;
}

export interface DeskChat {
  /// The workshop reply stream about the open draft.
  stream(message: string, options: ChatStreamOptions): AsyncIterable<ChatStreamEvent>;
}

export interface DeskTools {
  handOver(): Promise<void>;
  chat: DeskChat;
  loadTranscript(draftId: number): Promise<WorkshopMessage[]>;
  clearTranscript(draftId: number): Promise<void>;
  runReport(reportKey: TextReportKey, expectDraftId: number | null): Promise<TextReportRun>;
  requestPassageNote(range: PassageRange, selectionText: string): Promise<CheckedToolResult<PassageFeedback>>;
  passageReplayed(selectionText: string): Promise<boolean>;
  submitReview(toolKey: ReviewToolKey, options?: ReviewOptions): Promise<CheckedToolResult<Verdict>>;
  readAloud(options?: ExpectDraft): Promise<CheckedToolResult<AudioRun>>;
  analyze(options?: ExpectDraft): Promise<CheckedToolResult<CraftAnalysis>>;
  getRuns(draftId: number): Promise<RunList>;
  getRun(draftId: number, shortId: string): Promise<RunDetail>;
  getAudioPlayback(draftId: number): Promise<AudioPlayback | null>;
}

export const DESK_TOOLS_NOT_BOUND = "desk_tools_not_bound";

const notBound = async (): Promise<never> => {
  throw new Error(DESK_TOOLS_NOT_BOUND);
};

/// Outside an app shell nothing can run; only the two answers that harm no one are given.
export const UNBOUND_DESK_TOOLS: DeskTools = Object.freeze({
  handOver: notBound,
  chat: Object.freeze({
    stream: (): AsyncIterable<ChatStreamEvent> => ({
      [Symbol.asyncIterator]: () => ({ next: notBound }),
    }),
  }),
  loadTranscript: async () => [],
  clearTranscript: notBound,
  runReport: notBound,
  requestPassageNote: notBound,
  passageReplayed: async () => false,
  submitReview: notBound,
  readAloud: notBound,
  analyze: notBound,
  getRuns: notBound,
  getRun: notBound,
  getAudioPlayback: notBound,
});

export const DeskToolsContext = createContext<DeskTools>(UNBOUND_DESK_TOOLS);
